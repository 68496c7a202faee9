// Files put in place whole, and the sweep of what killed writers left: on real
// folders, with real processes holding or abandoning their temporary files.
#include "engine/storage/temporary_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/storage/files.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::TemporaryFile;

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A child process that makes a temporary file for destination and writes to it,
// then either dies by SIGKILL before committing (kill) or stays alive holding the
// file until stop(). Returns once the file exists.
class Writer {
public:
    Writer(const std::string& destination, bool kill) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(hold_) != 0) abort();
        pid_ = fork();
        if (pid_ == 0) {
            TemporaryFile file(destination);
            if (!file.ok() || fputs("half a picture", file.stream()) < 0 || fflush(file.stream()) != 0) _exit(1);
            if (write(ready[1], "r", 1) != 1) _exit(1);
            if (kill) raise(SIGKILL);
            char c;
            (void)!read(hold_[0], &c, 1);  // until the parent lets go
            _exit(0);
        }
        close(ready[1]);
        close(hold_[0]);
        char c = 0;
        ok_ = read(ready[0], &c, 1) == 1;
        close(ready[0]);
        if (kill) reap();
    }
    ~Writer() { stop(); }
    bool ok() const { return ok_; }
    // Ends a holding writer the way a kill does: its file stays behind.
    void stop() {
        if (hold_[1] >= 0) close(hold_[1]);
        hold_[1] = -1;
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        reap();
    }

private:
    void reap() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int hold_[2] = {-1, -1};
    bool ok_ = false;
};

TEST(TemporaryFile, CommitReplacesTheDestinationWholeAndDiscardLeavesItAlone) {
    bvtest::TempDir dir;
    const std::string dest = dir.write("adImage.png", "the old picture");
    {
        TemporaryFile file(dest);
        ASSERT_TRUE(file.ok()) << file.error();
        const std::string name = fs::path(file.path()).filename().string();
        EXPECT_TRUE(engine::isTemporaryFileName(name)) << name;
        EXPECT_EQ(name.rfind(".adImage.png.", 0), 0u) << name;
        EXPECT_EQ(fs::status(file.path()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        fputs("the new picture", file.stream());
        EXPECT_EQ(bvtest::readFile(dest), "the old picture") << "nothing changes before the commit";
        std::string error;
        ASSERT_TRUE(file.commit(error)) << error;
    }
    EXPECT_EQ(bvtest::readFile(dest), "the new picture");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"adImage.png"});

    {
        TemporaryFile file(dest);
        fputs("never finished", file.stream());
    }
    EXPECT_EQ(bvtest::readFile(dest), "the new picture");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"adImage.png"});

    TemporaryFile nowhere(dir.path() + "/adImage.png/inside");  // a file where a folder would have to be
    EXPECT_FALSE(nowhere.ok());
    EXPECT_NE(nowhere.error().find("cannot create a temporary file"), std::string::npos) << nowhere.error();
}

// As a new file only: a file already there stays as it is (a photo saved before).
TEST(TemporaryFile, CommitAsNewNeverReplaces) {
    bvtest::TempDir dir;
    const std::string taken = dir.write("Brightvale-0001.png", "the first photo");
    std::string error;
    {
        TemporaryFile file(taken);
        fputs("the second photo", file.stream());
        EXPECT_FALSE(file.commitAsNew(error));
        EXPECT_EQ(error, "the file exists");
    }
    EXPECT_EQ(bvtest::readFile(taken), "the first photo");
    TemporaryFile file(dir.path() + "/Brightvale-0002.png");
    fputs("the second photo", file.stream());
    ASSERT_TRUE(file.commitAsNew(error)) << error;
    EXPECT_EQ(bvtest::readFile(dir.path() + "/Brightvale-0002.png"), "the second photo");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"Brightvale-0001.png", "Brightvale-0002.png"}));
}

TEST(TemporaryFile, NamesOfTheTemporaryForm) {
    for (const char* name : {".adImage.png.a1B2c3.part", ".x.AAAAAA.part", "...AAAAAA.part"})
        EXPECT_TRUE(engine::isTemporaryFileName(name)) << name;
    for (const char* name :
         {"adImage.png", "adImage.png.part", ".adImage.png.part", "x.AAAAAA.part", ".AAAAAA.part", "..AAAAAA.part",
          ".x.AAAAA.part", ".x.AAA-AA.part", ".x.AAAAAA.partial", ".x.AAAAAA.part~", ""})
        EXPECT_FALSE(engine::isTemporaryFileName(name)) << name;
}

// The sweep takes what a killed writer left, and nothing else: not a file a
// live process is writing, nor anything that is not such a file of ours.
TEST(TemporaryFile, TheSweepRemovesOnlyWhatKilledWritersLeft) {
    bvtest::TempDir dir, elsewhere;
    const std::string& folder = dir.path();
    Writer killed(folder + "/adImage.png", true);
    Writer killedToo(folder + "/GalleryImageName.png", true);
    Writer alive(folder + "/exitImage.png", false);
    ASSERT_TRUE(killed.ok() && killedToo.ok() && alive.ok());
    const std::set<std::string> before = namesIn(folder);
    ASSERT_EQ(before.size(), 3u);

    // Look-alikes that are not our abandoned files.
    dir.write("settings.db", "data");
    dir.write(".newImage.png.part", "not of the temporary form");
    dir.write("below/.adImage.png.a1B2c3.part", "not in the folder itself");
    fs::create_directory(folder + "/.folder.png.a1B2c3.part");
    const std::string target = elsewhere.write("precious.txt", "kept");
    fs::create_symlink(target, folder + "/.link.png.a1B2c3.part");

    EXPECT_EQ(engine::removeStaleTemporaryFiles(folder), 2u);
    std::set<std::string> after = namesIn(folder);
    for (const std::string& name : before) {
        if (name.rfind(".exitImage.png.", 0) == 0)
            EXPECT_TRUE(after.count(name)) << "a file being written is left alone";
        else
            EXPECT_FALSE(after.count(name)) << name << " was left by a killed writer";
    }
    EXPECT_EQ(after.size(), 6u);  // the live writer's, settings.db, the look-alike, below, the folder and the link
    EXPECT_EQ(bvtest::readFile(target), "kept");
    EXPECT_TRUE(fs::exists(folder + "/below/.adImage.png.a1B2c3.part"));

    alive.stop();
    EXPECT_EQ(engine::removeStaleTemporaryFiles(folder), 1u) << "once its writer is gone, its file is stale too";
    EXPECT_EQ(engine::removeStaleTemporaryFiles(folder + "/missing"), 0u);
}

// Taking a writable folder into use is what sweeps it, with one line in the log.
TEST(TemporaryFile, TakingTheWritableFolderSweepsIt) {
    bvtest::TempDir dir;
    engine::trace::MemoryRecorder recorder;
    engine::trace::addRecorder(&recorder);
    engine::setLogEcho(false);
    {
        Writer killed(dir.path() + "/adImage.png", true);
        ASSERT_TRUE(killed.ok());
    }
    ASSERT_EQ(namesIn(dir.path()).size(), 1u);
    engine::Files::instance().resetForTests();
    ASSERT_TRUE(engine::Files::instance().setWritablePath(dir.path()));
    engine::Files::instance().resetForTests();
    engine::trace::removeRecorder(&recorder);
    engine::setLogEcho(getenv("BV_QUIET") == nullptr);

    EXPECT_TRUE(namesIn(dir.path()).empty());
    std::vector<std::string> lines;
    for (const auto& e : recorder.events)
        if (e.ev == "log") lines.push_back(e.str("text"));
    EXPECT_EQ(lines, std::vector<std::string>{"writable folder: removed 1 temporary file(s) that an earlier run left"});
}

}  // namespace
