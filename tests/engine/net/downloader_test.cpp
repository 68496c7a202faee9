// Downloader against a real HTTP server on 127.0.0.1, into a real folder.
#include "engine/net/downloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "engine/storage/temporary_file.h"
#include "local_server.h"

namespace {

namespace fs = std::filesystem;
using engine::net::Downloader;
using engine::net::DownloadError;
using engine::net::DownloadProgress;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Every file under dir, as paths relative to it.
std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).string());
    return names;
}

struct Success {
    std::string src, path, batch;
};

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1", 1);
        saved_ = engine::net::limits();
        char pattern[] = "/tmp/bv-download-XXXXXX";
        dir_ = mkdtemp(pattern);
        engine::trace::addRecorder(&recorder_);
        bvtest::addStandardRoutes(server_.server);
        server_.server.Get("/200k", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(200 * 1000, 'z'), "application/octet-stream");
        });
        server_.start();

        downloader_ = Downloader::create();
        downloader_->onTaskSuccess = [this](const std::string& src, const std::string& path, const std::string& batch) {
            successes_.push_back({src, path, batch});
        };
        downloader_->onTaskError = [this](const DownloadError& e) { errors_.push_back(e); };
        downloader_->onTaskProgress = [this](const DownloadProgress& p) { progress_.push_back(p); };
        downloader_->setConnectionTimeout(4);
    }
    void TearDown() override {
        downloader_.reset();
        engine::trace::removeRecorder(&recorder_);
        engine::net::setLimits(saved_);
        server_.stop();
        fs::remove_all(dir_);
    }

    void useShortLimit() {
        engine::net::Limits fast = saved_;
        fast.totalSeconds = 0.3;
        engine::net::setLimits(fast);
    }
    bool settled() const { return !successes_.empty() || !errors_.empty(); }

    bvtest::LocalServerRule rule_;
    bvtest::LocalServer server_;
    engine::trace::MemoryRecorder recorder_;
    engine::net::Limits saved_;
    fs::path dir_;
    std::shared_ptr<Downloader> downloader_;
    std::vector<Success> successes_;
    std::vector<DownloadError> errors_;
    std::vector<DownloadProgress> progress_;
};

TEST_F(DownloaderTest, SuccessLandsTheFileAndReportsTheBatch) {
    const fs::path dest = dir_ / "pictures" / "adImage.png";  // folder created on demand
    const std::string url = server_.url("/hello");
    downloader_->createDownloadFileTasks({{url, dest.string(), url}}, "promotionLoader");
    EXPECT_EQ(downloader_->pendingCount(), 1u);
    ASSERT_TRUE(bvtest::pollUntil([&] { return settled(); }));

    EXPECT_TRUE(errors_.empty());
    ASSERT_EQ(successes_.size(), 1u);
    EXPECT_EQ(successes_[0].src, url);
    EXPECT_EQ(successes_[0].path, dest.string());
    EXPECT_EQ(successes_[0].batch, "promotionLoader");
    EXPECT_EQ(readFile(dest), "hello world");
    EXPECT_EQ(listing(dir_), (std::set<std::string>{"pictures/adImage.png"}));
    EXPECT_FALSE(engine::net::busy());

    std::vector<engine::trace::Event> ev;
    for (const auto& e : recorder_.events)
        if (e.ev == "download") ev.push_back(e);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].str("url"), url);
    EXPECT_EQ(ev[0].str("file"), dest.string());
    EXPECT_EQ(ev[1].str("ok"), "true");
    EXPECT_EQ(ev[1].str("file"), dest.string());
}

// A failed download leaves the previous file exactly as it was (or no file
// at all when there was none) and no temporary file.
TEST_F(DownloaderTest, FailureKeepsThePreviousFileAndLeavesNoTemporary) {
    bvtest::SilentServer silent;
    bvtest::SilentServer ftp;  // nothing may ever connect to it
    struct Case {
        const char* name;
        std::string url;
        long code;  // expected status (-1: any)
        bool previous;
    };
    const std::vector<Case> cases = {
        {"not found", server_.url("/missing"), 404, true},
        {"server error", server_.url("/broken"), 500, true},
        {"no content", server_.url("/empty"), 204, true},
        {"10 MB declared", server_.url("/huge"), -1, false},
        {"10 MB chunked", server_.url("/huge-chunked"), -1, true},
        {"connection refused", bvtest::refusedUrl("/a.png"), 0, true},
        {"never answers", silent.url("/a.png"), 0, true},
        {"file scheme", "file:///etc/passwd", 0, false},
        {"redirect to file", server_.url("/to-file"), -1, true},
        {"redirect to ftp", server_.url("/to-ftp?port=" + std::to_string(ftp.port())), -1, false},
        {"four redirects", server_.url("/hop/4"), -1, true},
        {"NUL in the address", bvtest::addressWithNul(server_.url("/hello")), 0, true},
    };
    useShortLimit();
    const fs::path dest = dir_ / "exitImage.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        successes_.clear();
        errors_.clear();
        fs::remove(dest);
        if (c.previous) writeFile(dest, "old picture");

        downloader_->createDownloadFileTasks({{c.url, dest.string(), "id-" + c.url}}, "exitLoader");
        ASSERT_TRUE(bvtest::pollUntil([&] { return settled(); }));

        EXPECT_TRUE(successes_.empty());
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0].batchId, "exitLoader");
        EXPECT_EQ(errors_[0].srcUrl, c.url);
        EXPECT_EQ(errors_[0].customId, "id-" + c.url);
        EXPECT_EQ(errors_[0].storagePath, dest.string());
        if (c.code >= 0) {
            EXPECT_EQ(errors_[0].code, c.code);
        }
        EXPECT_NE(errors_[0].message, "");
        EXPECT_FALSE(bvtest::carriesClockFigure(errors_[0].message)) << errors_[0].message;
        if (c.previous) {
            EXPECT_EQ(readFile(dest), "old picture");
            EXPECT_EQ(listing(dir_), (std::set<std::string>{"exitImage.png"}));
        } else {
            EXPECT_TRUE(listing(dir_).empty());
        }
        EXPECT_FALSE(ftp.contacted());
    }
}

// A launch's sweep of the writable folder (another copy of the game starting)
// leaves a download in flight alone: its temporary file is held open.
TEST_F(DownloaderTest, ADownloadInFlightSurvivesTheSweep) {
    const fs::path dest = dir_ / "adImage.png";
    const std::string url = server_.url("/200k");
    downloader_->createDownloadFileTasks({{url, dest.string(), url}}, "promotionLoader");
    ASSERT_EQ(listing(dir_).size(), 1u) << "the temporary file is there from the start";
    EXPECT_EQ(engine::removeStaleTemporaryFiles(dir_.string()), 0u);
    ASSERT_TRUE(bvtest::pollUntil([&] { return settled(); }));
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(readFile(dest).size(), 200u * 1000);
    EXPECT_EQ(listing(dir_), std::set<std::string>{"adImage.png"});
}

TEST_F(DownloaderTest, FileSizeCapIsInclusive) {
    const fs::path dest = dir_ / "newImage.png";
    downloader_->setMaxFileSize(10);
    downloader_->createDownloadFileTasks({{server_.url("/hello"), dest.string(), ""}}, "thumbLoader");
    ASSERT_TRUE(bvtest::pollUntil([&] { return settled(); }));
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_FALSE(fs::exists(dest));

    errors_.clear();
    downloader_->setMaxFileSize(11);
    downloader_->createDownloadFileTasks({{server_.url("/hello"), dest.string(), ""}}, "thumbLoader");
    ASSERT_TRUE(bvtest::pollUntil([&] { return settled(); }));
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(readFile(dest), "hello world");
}

TEST_F(DownloaderTest, BatchSucceedsOnlyWhenEveryUnitDid) {
    const std::string a = (dir_ / "a.png").string(), b = (dir_ / "b.png").string();
    downloader_->createDownloadFileTasks({{server_.url("/hello"), a, "1"}, {server_.url("/200k"), b, "2"}}, "pair");
    ASSERT_TRUE(bvtest::pollUntil([&] { return settled() && !engine::net::busy(); }));
    ASSERT_EQ(successes_.size(), 1u);
    EXPECT_EQ(successes_[0].batch, "pair");
    EXPECT_EQ(successes_[0].src, "");  // a batch of several has no single source
    EXPECT_EQ(readFile(a), "hello world");
    EXPECT_EQ(fs::file_size(b), 200000u);
    // The bigger unit reported its progress up to its full size.
    std::vector<DownloadProgress> big;
    for (const auto& p : progress_)
        if (p.customId == "2") big.push_back(p);
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(big.back().batchId, "pair");
    EXPECT_EQ(big.back().bytesReceived, 200000);
    EXPECT_EQ(big.back().bytesExpected, 200000);

    successes_.clear();
    fs::remove(a);
    downloader_->createDownloadFileTasks({{server_.url("/hello"), a, "1"}, {server_.url("/missing"), b, "2"}}, "pair");
    ASSERT_TRUE(bvtest::pollUntil([&] { return !engine::net::busy(); }));
    EXPECT_TRUE(successes_.empty());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].customId, "2");
    EXPECT_EQ(readFile(a), "hello world");  // the good unit still landed
    EXPECT_EQ(fs::file_size(b), 200000u);   // the failed one kept the previous file
}

TEST_F(DownloaderTest, DroppedDownloaderAbandonsItsUnits) {
    bvtest::SilentServer silent;
    const fs::path dest = dir_ / "adImage.png";
    writeFile(dest, "old picture");
    downloader_->createDownloadFileTasks({{silent.url("/a.png"), dest.string(), ""}}, "promotionLoader");
    downloader_->createDownloadFileTasks({{server_.url("/hello"), (dir_ / "b.png").string(), ""}}, "other");
    downloader_.reset();
    EXPECT_FALSE(engine::net::busy());
    for (int i = 0; i < 5; ++i) engine::net::poll(0.05);
    EXPECT_TRUE(successes_.empty());
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(readFile(dest), "old picture");
    EXPECT_EQ(listing(dir_), (std::set<std::string>{"adImage.png"}));
}

// A callback may drop the last owner of the downloader: the rest of the
// dispatch stays safe and the downloader's other units are abandoned.
TEST_F(DownloaderTest, CallbackMayDropTheDownloader) {
    useShortLimit();
    bvtest::SilentServer silent;
    int calls = 0;
    downloader_->onTaskSuccess = [&](const std::string&, const std::string&, const std::string&) {
        ++calls;
        downloader_.reset();
    };
    downloader_->onTaskError = [&](const DownloadError&) { ++calls; };
    downloader_->createDownloadFileTasks({{server_.url("/hello"), (dir_ / "a.png").string(), ""}}, "first");
    downloader_->createDownloadFileTasks({{silent.url("/b.png"), (dir_ / "b.png").string(), ""}}, "second");
    ASSERT_TRUE(bvtest::pollUntil([&] { return !downloader_; }));
    for (int i = 0; i < 10; ++i) engine::net::poll(0.05);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(engine::net::busy());
    EXPECT_EQ(listing(dir_), (std::set<std::string>{"a.png"}));
}

}  // namespace
