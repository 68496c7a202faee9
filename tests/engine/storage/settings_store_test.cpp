// The settings store on a real SQLite file: persistence across reopen and
// across a killed writer, corrupt and unwritable files, typed reads, and the
// "setting" trace events.
#include "engine/storage/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using engine::trace::Value;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogEcho(getenv("BV_QUIET") == nullptr);
        store().clearForTests();
        engine::trace::addRecorder(&recorder);
        dbPath = dir.path() + "/settings.db";
    }
    void TearDown() override {
        store().clearForTests();
        engine::trace::removeRecorder(&recorder);
    }
    static SettingsStore& store() { return SettingsStore::instance(); }

    // Log lines recorded so far that contain text.
    std::vector<std::string> logsContaining(const std::string& text) const {
        std::vector<std::string> out;
        for (const auto& e : recorder.events)
            if (e.ev == "log" && e.str("text").find(text) != std::string::npos) out.push_back(e.str("text"));
        return out;
    }

    // Runs body in a child process that writes and is then killed; returns once it is gone.
    static void runKilledChild(const std::function<void()>& body) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            body();
            raise(SIGKILL);
            _exit(99);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    }

    bvtest::TempDir dir;
    std::string dbPath;
    engine::trace::MemoryRecorder recorder;
};

// Acting as an unprivileged user, so that file permissions apply even when the
// tests run as root. Nothing changes for a normal user.
class Unprivileged {
public:
    Unprivileged() {
        if (geteuid() != 0) return;
        dropped_ = setegid(65534) == 0 && seteuid(65534) == 0;
        ok_ = dropped_;
        if (!dropped_) setegid(0);
    }
    ~Unprivileged() {
        if (dropped_) {
            if (seteuid(0) != 0 || setegid(0) != 0) abort();
        }
    }
    bool ok() const { return ok_; }

private:
    bool dropped_ = false;
    bool ok_ = true;
};

// Whether the effective user may write path.
bool writable(const std::string& path) { return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

TEST_F(SettingsStoreTest, ValuesSurviveCloseAndReopen) {
    store().setInt("beforeOpen", 5);  // memory only: opening a file replaces it
    ASSERT_TRUE(store().open(dbPath));
    EXPECT_TRUE(store().isPersistent());
    EXPECT_FALSE(store().contains("beforeOpen"));
    store().setBool("soundState", true);
    store().setBool("scaleY", false);
    store().setInt("totalCoins", 20);
    store().setInt("adData", -42);
    store().setString("rulesMetaResponce", std::string("line one\nline two \xc3\xa9\0tail", 23));
    store().setString("empty", "");
    store().setInt("totalCoins", 21);  // the second write wins
    store().close();
    EXPECT_EQ(store().getInt("totalCoins"), 21) << "after close the values stay in memory";
    EXPECT_FALSE(store().isPersistent());

    store().clearForTests();
    ASSERT_TRUE(store().open(dbPath));
    EXPECT_TRUE(store().getBool("soundState"));
    EXPECT_TRUE(store().contains("scaleY"));
    EXPECT_FALSE(store().getBool("scaleY", true));
    EXPECT_EQ(store().getInt("totalCoins"), 21);
    EXPECT_EQ(store().getInt("adData"), -42);
    EXPECT_EQ(store().getString("rulesMetaResponce"), std::string("line one\nline two \xc3\xa9\0tail", 23));
    EXPECT_TRUE(store().contains("empty"));
    EXPECT_EQ(store().getString("empty", "default"), "");
    EXPECT_FALSE(store().contains("beforeOpen"));
    EXPECT_EQ(store().getInt("absent", 7), 7);
}

TEST_F(SettingsStoreTest, CreatesMissingFolders) {
    std::string nested = dir.path() + "/a/b/c/settings.db";
    ASSERT_TRUE(store().open(nested));
    store().setInt("load", 5);
    store().close();
    EXPECT_TRUE(fs::is_regular_file(nested));
    store().clearForTests();
    ASSERT_TRUE(store().open(nested));
    EXPECT_EQ(store().getInt("load"), 5);
}

TEST_F(SettingsStoreTest, WriteSurvivesWriterKilledRightAfterIt) {
    runKilledChild([this] {
        if (!SettingsStore::instance().open(dbPath)) _exit(1);
        SettingsStore::instance().setInt("totalCoins", 77);
        SettingsStore::instance().setBool("touchState", false);
        SettingsStore::instance().setString("adImagePath", "/data/adImage.png");
    });
    // The process never closed the database: its writes are only in the log.
    std::error_code ec;
    ASSERT_TRUE(fs::exists(dbPath + "-wal"));
    EXPECT_GT(fs::file_size(dbPath + "-wal", ec), 0u);

    ASSERT_TRUE(store().open(dbPath));
    EXPECT_EQ(store().getInt("totalCoins"), 77);
    EXPECT_FALSE(store().getBool("touchState", true));
    EXPECT_EQ(store().getString("adImagePath"), "/data/adImage.png");
    EXPECT_TRUE(logsContaining("corrupt").empty());
}

// A writer killed at an arbitrary moment, mid-write included: every write it
// finished is there, the file is never corrupt.
TEST_F(SettingsStoreTest, WriterKilledAtAnyMomentLosesNothingAcknowledged) {
    for (int killAfter : {1, 37, 250, 1000}) {  // the later ones across many folds of the log
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " writes");
        store().clearForTests();
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(acks[0]);
            engine::trace::removeRecorder(&recorder);
            if (!SettingsStore::instance().open(dbPath)) _exit(1);
            for (int i = 1;; ++i) {
                SettingsStore::instance().setInt("counter", i);
                SettingsStore::instance().setString("text", std::string(static_cast<size_t>(i % 3000), 'x'));
                if (write(acks[1], &i, sizeof i) != sizeof i) _exit(2);
            }
        }
        close(acks[1]);
        int last = 0;
        while (last < killAfter) ASSERT_EQ(read(acks[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: status " << status;
        // Acknowledgements still in the pipe were written before the kill.
        int n = 0;
        while (read(acks[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;
        close(acks[0]);

        ASSERT_TRUE(store().open(dbPath));
        int counter = store().getInt("counter");
        EXPECT_GE(counter, last);
        EXPECT_LE(counter, last + 1);
        std::string text = store().getString("text");
        // Killed between the two writes of one round, the text is one round behind.
        EXPECT_TRUE(text.size() == static_cast<size_t>(counter % 3000) ||
                    text.size() == static_cast<size_t>((counter - 1) % 3000))
            << "text of " << text.size() << " bytes with counter " << counter;
        EXPECT_FALSE(fs::exists(dbPath + ".corrupt"));
    }
}

// The write-ahead log is folded into the database as the game plays and cut
// back, so that hours of writes take no more room than a few minutes'.
TEST_F(SettingsStoreTest, TheWriteAheadLogStaysSmallHoweverLongTheGamePlays) {
    constexpr uintmax_t kBound = 400 * 1024;
    ASSERT_TRUE(store().open(dbPath));
    uintmax_t largest = 0;
    for (int i = 0; i < 2000; ++i) {
        store().setBool("touchState", i % 2 == 0);
        store().setString("rulesMetaResponce", std::string(static_cast<size_t>(i % 9000), 'r'));
        std::error_code ec;
        largest = std::max(largest, fs::file_size(dbPath + "-wal", ec));
    }
    EXPECT_LE(largest, kBound);
    store().clearForTests();
    ASSERT_TRUE(store().open(dbPath));
    EXPECT_EQ(store().getString("rulesMetaResponce").size(), 1999u % 9000);
}

// On a disk with little room left the store keeps working on file: the log
// never takes the last free space, a writer killed mid-stream loses nothing it
// was told was written, and the launch after it still writes to the file.
TEST_F(SettingsStoreTest, ANearlyFullDiskKeepsTheStoreOnFile) {
    const std::optional<std::string> problems = bvtest::onSmallDisk(4 << 20, [](const std::string& folder) {
        const std::string path = folder + "/settings.db";
        SettingsStore& s = SettingsStore::instance();
        s.clearForTests();
        if (!s.open(path)) return std::string("the first launch is in memory");
        if (!bvtest::fillDisk(folder, 1 << 20)) return std::string("cannot fill the disk");
        int acks[2];
        if (pipe(acks) != 0) return std::string("no pipe");
        const pid_t writer = fork();
        if (writer == 0) {
            close(acks[0]);
            engine::trace::MemoryRecorder lines;  // a write that fails says so in the log
            engine::trace::addRecorder(&lines);
            for (int i = 1; i <= 6000; ++i) {
                s.setInt("counter", i);
                s.setString("rulesMetaResponce", std::string(static_cast<size_t>(i % 9000), 'r'));
                for (const auto& e : lines.events)
                    if (e.ev == "log") _exit(3);
                lines.events.clear();
                if (write(acks[1], &i, sizeof i) != sizeof i) _exit(2);
            }
            raise(SIGKILL);
        }
        close(acks[1]);
        int last = 0, n = 0;
        while (read(acks[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;
        close(acks[0]);
        waitpid(writer, nullptr, 0);
        s.clearForTests();
        std::string out;
        if (last != 6000) out += "the writer stopped after " + std::to_string(last) + " rounds; ";
        for (int launch = 1; launch <= 3; ++launch) {
            if (!s.open(path)) out += "launch " + std::to_string(launch) + " fell back to memory; ";
            if (s.getInt("counter") != last) out += "counter " + std::to_string(s.getInt("counter")) + "; ";
            s.setInt("launches", launch);
            s.clearForTests();
        }
        return out;
    });
    if (!problems) GTEST_SKIP() << "no mount namespace here for a small file system";
    EXPECT_EQ(*problems, "");
}

struct CorruptCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class CorruptFileTest : public SettingsStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFileTest, IsSetAsideAndAFreshStoreWorks) {
    GetParam().damage(dbPath);
    std::error_code ec;
    const auto damagedSize = fs::file_size(dbPath, ec);

    ASSERT_TRUE(store().open(dbPath)) << "a fresh database replaces the corrupt one";
    EXPECT_TRUE(store().isPersistent());
    EXPECT_FALSE(store().contains("totalCoins"));
    ASSERT_TRUE(fs::is_regular_file(dbPath + ".corrupt"));
    EXPECT_EQ(fs::file_size(dbPath + ".corrupt", ec), damagedSize) << "the old file is kept as it was";
    auto lines = logsContaining("corrupt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(dbPath + ".corrupt"), std::string::npos) << lines[0];

    store().setInt("totalCoins", 20);
    store().clearForTests();
    ASSERT_TRUE(store().open(dbPath));
    EXPECT_EQ(store().getInt("totalCoins"), 20);
    EXPECT_EQ(logsContaining("corrupt").size(), 1u) << "the fresh file is not set aside again";
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeGarbage(const std::string& path) {
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 131 + 7) & 0xff);
    writeBytes(path, junk);
}

void writeTextFile(const std::string& path) { writeBytes(path, "soundState=true\ntotalCoins=20\n"); }

// A real store with enough values to fill several pages, one page overwritten.
void damagePage(const std::string& path) {
    SettingsStore& s = SettingsStore::instance();
    s.open(path);
    for (int i = 0; i < 400; ++i)
        s.setString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
    s.setInt("totalCoins", 20);
    s.clearForTests();
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(3 * 4096 + 16);
    std::string junk(2000, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// Someone else's database under our name: kept aside, never written into.
void writeOtherLayout(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE settings (a, b); INSERT INTO settings VALUES (1, 2)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsStore, CorruptFileTest,
    ::testing::Values(CorruptCase{"GarbageBytes", writeGarbage}, CorruptCase{"TextFile", writeTextFile},
                      CorruptCase{"DamagedPage", damagePage}, CorruptCase{"OtherLayout", writeOtherLayout}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

// The log of changes beside a corrupt file belongs to it: it goes aside too and
// is never replayed onto the fresh database.
TEST_F(SettingsStoreTest, CorruptFileTakesItsLogAside) {
    ASSERT_TRUE(store().open(dbPath));
    for (int i = 0; i < 50; ++i) store().setString("key" + std::to_string(i), std::string(200, 'k'));
    store().clearForTests();
    runKilledChild([this] {
        if (!SettingsStore::instance().open(dbPath)) _exit(1);
        SettingsStore::instance().setInt("totalCoins", 77);
    });
    ASSERT_TRUE(fs::exists(dbPath + "-wal"));
    writeGarbage(dbPath);
    ASSERT_TRUE(store().open(dbPath));
    EXPECT_FALSE(store().contains("totalCoins"));
    EXPECT_TRUE(fs::exists(dbPath + ".corrupt-wal"));
    store().clearForTests();
    ASSERT_TRUE(store().open(dbPath));
    EXPECT_FALSE(store().contains("totalCoins"));
    EXPECT_EQ(logsContaining("corrupt").size(), 1u);
}

TEST_F(SettingsStoreTest, SecondCorruptFileGetsANumberedName) {
    writeBytes(dbPath, "first garbage, long enough to be no database header at all.....");
    ASSERT_TRUE(store().open(dbPath));
    store().clearForTests();
    writeBytes(dbPath, "second garbage, just as far from a database header as the first");
    ASSERT_TRUE(store().open(dbPath));
    EXPECT_TRUE(fs::exists(dbPath + ".corrupt"));
    EXPECT_TRUE(fs::exists(dbPath + ".corrupt.1"));
    std::ifstream first(dbPath + ".corrupt");
    std::string word;
    first >> word;
    EXPECT_EQ(word, "first");
}

TEST_F(SettingsStoreTest, ReadOnlyFolderFallsBackToMemory) {
    std::string folder = dir.path() + "/locked";
    fs::create_directories(folder);
    chmod(dir.path().c_str(), 0755);
    chmod(folder.c_str(), 0555);
    std::string path = folder + "/settings.db";
    {
        Unprivileged user;
        if (!user.ok() || writable(folder)) GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_FALSE(store().open(path));
        EXPECT_FALSE(store().isPersistent());
        store().setBool("touchState", false);
        store().setInt("useCase", 3);
        store().close();
    }
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(store().getBool("touchState", true)) << "the store keeps working in memory";
    EXPECT_EQ(store().getInt("useCase"), 3);
    EXPECT_FALSE(logsContaining("kept in memory").empty());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SettingsStoreTest, ExistingFileInReadOnlyFolderFallsBackToMemory) {
    std::string folder = dir.path() + "/locked";
    std::string path = folder + "/settings.db";
    ASSERT_TRUE(store().open(path));
    store().setInt("totalCoins", 20);
    store().clearForTests();
    chmod(dir.path().c_str(), 0755);
    chmod(path.c_str(), 0666);
    chmod(folder.c_str(), 0555);
    {
        Unprivileged user;
        if (!user.ok() || writable(folder)) GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_FALSE(store().open(path)) << "the log beside the file cannot be made";
        store().setInt("totalCoins", 99);
        EXPECT_EQ(store().getInt("totalCoins"), 99);
        store().close();
    }
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(logsContaining("kept in memory").empty());
    store().clearForTests();
    ASSERT_TRUE(store().open(path));
    EXPECT_EQ(store().getInt("totalCoins"), 20) << "the file is untouched";
    EXPECT_FALSE(fs::exists(path + ".corrupt")) << "an unwritable file is not corrupt";
}

TEST_F(SettingsStoreTest, ReadOnlyFileKeepsItsValuesInMemory) {
    ASSERT_TRUE(store().open(dbPath));
    store().setInt("totalCoins", 20);
    store().setString("rulesMetaResponce", "NULL");
    store().clearForTests();
    chmod(dir.path().c_str(), 0777);
    chmod(dbPath.c_str(), 0444);
    {
        Unprivileged user;
        if (!user.ok() || writable(dbPath)) GTEST_SKIP() << "cannot make a file read-only here";
        EXPECT_FALSE(store().open(dbPath));
        EXPECT_EQ(store().getInt("totalCoins"), 20) << "what the file holds is still read";
        EXPECT_EQ(store().getString("rulesMetaResponce"), "NULL");
        store().setInt("totalCoins", 30);
        EXPECT_EQ(store().getInt("totalCoins"), 30);
        store().close();
    }
    chmod(dbPath.c_str(), 0644);
    chmod(dir.path().c_str(), 0700);
    EXPECT_FALSE(logsContaining("read-only").empty());
    store().clearForTests();
    ASSERT_TRUE(store().open(dbPath));
    EXPECT_EQ(store().getInt("totalCoins"), 20);
}

TEST_F(SettingsStoreTest, PathThatIsAFolderFallsBackToMemory) {
    EXPECT_FALSE(store().open(dir.path()));
    EXPECT_FALSE(store().open(""));
    store().setInt("load", 5);
    EXPECT_EQ(store().getInt("load"), 5);
    EXPECT_TRUE(fs::is_directory(dir.path()));
}

TEST_F(SettingsStoreTest, WorksInMemoryBeforeOpen) {
    EXPECT_FALSE(store().isPersistent());
    EXPECT_TRUE(store().getBool("touchState", true));
    store().setBool("touchState", false);
    EXPECT_FALSE(store().getBool("touchState", true));
    store().clearForTests();
    EXPECT_TRUE(store().getBool("touchState", true));
}

TEST_F(SettingsStoreTest, EveryWriteIsATypedTraceEvent) {
    ASSERT_TRUE(store().open(dbPath));
    store().setBool("touchState", false);
    store().setInt("adData", 90);
    store().setString("adImagePath", "NULL");
    store().setBool("touchState", false);  // an unchanged value is still a write
    store().close();
    store().setInt("afterClose", 1);  // in memory, recorded the same way

    struct Expected {
        const char* key;
        Value::Kind kind;
        std::string text;
    };
    const std::vector<Expected> expected = {
        {"touchState", Value::Kind::Bool, "false"}, {"adData", Value::Kind::Int, "90"},
        {"adImagePath", Value::Kind::Text, "NULL"}, {"touchState", Value::Kind::Bool, "false"},
        {"afterClose", Value::Kind::Int, "1"},
    };
    std::vector<engine::trace::Event> settings;
    for (const auto& e : recorder.events)
        if (e.ev == "setting") settings.push_back(e);
    ASSERT_EQ(settings.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(settings[i].str("key"), expected[i].key);
        const Value* v = settings[i].get("value");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->kind(), expected[i].kind);
        EXPECT_EQ(v->toString(), expected[i].text);
    }
    EXPECT_NE(settings[2].toJson().find("\"value\":\"NULL\""), std::string::npos) << settings[2].toJson();
    EXPECT_NE(settings[1].toJson().find("\"value\":90"), std::string::npos) << settings[1].toJson();
    EXPECT_NE(settings[0].toJson().find("\"value\":false"), std::string::npos) << settings[0].toJson();
}

// Reading a key with another type than it was written with.
TEST_F(SettingsStoreTest, ReadsConvertBetweenTypes) {
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> write;
        bool asBool;  // read with default false
        int asInt;    // read with default -1
        std::string asString;
    };
    const std::vector<Case> cases = {
        {"bool true", [](SettingsStore& s) { s.setBool("k", true); }, true, 1, "true"},
        {"bool false", [](SettingsStore& s) { s.setBool("k", false); }, false, 0, "false"},
        {"int", [](SettingsStore& s) { s.setInt("k", -17); }, true, -17, "-17"},
        {"int zero", [](SettingsStore& s) { s.setInt("k", 0); }, false, 0, "0"},
        {"string number", [](SettingsStore& s) { s.setString("k", " 42 "); }, true, 42, " 42 "},
        {"string TRUE", [](SettingsStore& s) { s.setString("k", "TRUE"); }, true, -1, "TRUE"},
        {"string text", [](SettingsStore& s) { s.setString("k", "NULL"); }, false, -1, "NULL"},
        {"string half number", [](SettingsStore& s) { s.setString("k", "12abc"); }, false, -1, "12abc"},
        {"string too big", [](SettingsStore& s) { s.setString("k", "99999999999"); }, true, -1, "99999999999"},
        {"string empty", [](SettingsStore& s) { s.setString("k", ""); }, false, -1, ""},
    };
    ASSERT_TRUE(store().open(dbPath));
    for (const Case& c : cases) {
        for (bool reopened : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reopened ? " (reopened)" : ""));
            if (!reopened) c.write(store());
            if (reopened) {
                store().clearForTests();
                ASSERT_TRUE(store().open(dbPath));
            }
            EXPECT_EQ(store().getBool("k", false), c.asBool);
            EXPECT_EQ(store().getInt("k", -1), c.asInt);
            EXPECT_EQ(store().getString("k", "def"), c.asString);
        }
    }
}

}  // namespace
