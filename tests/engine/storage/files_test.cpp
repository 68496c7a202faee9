// File lookup through the root and the search paths, the read cap, and the
// writable folder, on real folders.
#include "engine/storage/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Files;

// Checks the process-wide Files object on real temporary folders: how a name becomes a full path,
// how a read is held to a size limit, and how the writable folder is made and remembered. The
// lookup tests plant small files whose place or content tells which candidate won, then compare
// the returned path or text. Files is a singleton, so its state is reset both before and after a
// test, and relative names need the root and search paths set first. Refusals are seen through the
// recorder, which gathers log events while it is registered.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogEcho(getenv("BV_QUIET") == nullptr);
        // Resetting before the recorder is added keeps anything the reset might log out of the
        // counts.
        files().resetForTests();
        engine::trace::addRecorder(&recorder);
    }
    void TearDown() override {
        files().resetForTests();
        // The recorder is a member of the fixture, so it must be unregistered here, before the
        // fixture is destroyed.
        engine::trace::removeRecorder(&recorder);
    }
    static Files& files() { return Files::instance(); }
    // The game's layout: the root, then these folders in this order.
    void useGameSearchPaths() {
        files().setRootPath(dir.path());
        for (const char* p : {"Armatures", "misc", "scenes", "sounds", "starsPop"}) files().addSearchPath(p);
    }
    size_t logCount(const std::string& text) const {
        size_t n = 0;
        // Counts events, not occurrences: one log line holding the text twice adds one.
        for (const auto& e : recorder.events)
            if (e.ev == "log" && e.str("text").find(text) != std::string::npos) ++n;
        return n;
    }

    bvtest::TempDir dir;
    engine::trace::MemoryRecorder recorder;
};

TEST_F(FilesTest, SearchPathsKeepTheirOrder) {
    useGameSearchPaths();
    files().addSearchPath("misc/");  // already there
    files().addSearchPath("");       // the root is always searched first
    // Five entries, not seven: "misc/" is the same folder as "misc" despite its slash, and an
    // empty name is not stored.
    const std::vector<std::string> expected = {"Armatures", "misc", "scenes", "sounds", "starsPop"};
    EXPECT_EQ(files().getSearchPaths(), expected);
    EXPECT_EQ(files().getRootPath(), dir.path() + "/");
}

TEST_F(FilesTest, LooksUpRootFirstThenSearchPathsInOrder) {
    useGameSearchPaths();
    std::string root = dir.path() + "/";
    dir.write("Policy.csb", "root");
    dir.write("scenes/Policy.csb", "scenes");
    dir.write("misc/hand.png", "misc");
    dir.write("sounds/hand.png", "sounds");
    dir.write("starsPop/star.plist", "stars");
    dir.write("sounds/bg/music.mp3", "nested");
    // Armatures is searched first, so a lookup that only asked whether the path exists would stop
    // at this folder and never reach starsPop.
    fs::create_directories(dir.path() + "/Armatures/star.plist");  // a folder is not a file

    struct Case {
        const char* name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Policy.csb", root + "Policy.csb"},           // the root wins over a search path
        {"hand.png", root + "misc/hand.png"},          // misc comes before sounds
        {"star.plist", root + "starsPop/star.plist"},  // a folder of that name earlier is skipped
        {"bg/music.mp3", root + "sounds/bg/music.mp3"},
        {"scenes/Policy.csb", root + "scenes/Policy.csb"},
        {"nothing.png", ""},
        {"", ""},
        {"Armatures", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files().fullPathFor(c.name), c.expected);
        // An empty path means not found, so the expected path also gives the answer for exists().
        // "Armatures" is a real folder under the root by now and must still be reported as absent.
        EXPECT_EQ(files().exists(c.name), !c.expected.empty());
    }
}

TEST_F(FilesTest, AbsoluteNamesAreUsedAsTheyAre) {
    useGameSearchPaths();
    bvtest::TempDir elsewhere;
    std::string image = elsewhere.write("adImage.png", "png");
    // The same base name lies in a search path, so falling back from the absolute path to its last
    // part would return "packaged".
    dir.write("misc/adImage.png", "packaged");
    EXPECT_EQ(files().fullPathFor(image), image);
    EXPECT_EQ(files().fullPathFor(elsewhere.path() + "/gone.png"), "");
    EXPECT_EQ(files().readFile(image, 100).value_or("?"), "png");
}

TEST_F(FilesTest, AbsoluteSearchPathIsNotJoinedToTheRoot) {
    bvtest::TempDir extra;
    extra.write("extra.txt", "x");
    files().setRootPath(dir.path());
    files().addSearchPath(extra.path());
    EXPECT_EQ(files().fullPathFor("extra.txt"), extra.path() + "/extra.txt");
}

TEST_F(FilesTest, ReadFileHonoursTheCap) {
    useGameSearchPaths();
    dir.write("scenes/Ten.csb", "0123456789");
    dir.write("misc/empty.txt", "");
    // The cap is inclusive: ten bytes pass with a cap of 10 and are refused with 9.
    EXPECT_EQ(files().readFile("Ten.csb", 10).value_or("?"), "0123456789") << "exactly the cap is allowed";
    EXPECT_EQ(files().readFile("Ten.csb", 1 << 20).value_or("?"), "0123456789");
    // Successful reads log no refusal, so the single line counted further down must come from the
    // read with cap 9.
    EXPECT_EQ(logCount("refused"), 0u);

    EXPECT_FALSE(files().readFile("Ten.csb", 9).has_value());
    EXPECT_EQ(logCount("Ten.csb refused"), 1u);

    auto empty = files().readFile("empty.txt", 10);
    ASSERT_TRUE(empty.has_value()) << "an empty file is not a missing one";
    EXPECT_EQ(*empty, "");
    EXPECT_FALSE(files().readFile("missing.csb", 10).has_value());
}

TEST_F(FilesTest, ReadFileReadsLargeFilesWhole) {
    files().setRootPath(dir.path());
    std::string big;
    for (int i = 0; i < 300000; ++i) big += static_cast<char>('a' + i % 26);
    // A NUL inside the data shows up any step that treats the content as a C string, since the
    // result would end after 1000 bytes.
    big[1000] = '\0';
    dir.write("big.bin", big);
    EXPECT_EQ(files().readFile("big.bin", big.size()).value_or("?"), big);
    EXPECT_FALSE(files().readFile("big.bin", big.size() - 1).has_value());
}

TEST_F(FilesTest, WritablePathIsCreatedAndEndsWithSlash) {
    EXPECT_EQ(files().getWritablePath(), "");
    std::string nested = dir.path() + "/data/brightvale";
    EXPECT_TRUE(files().setWritablePath(nested));
    EXPECT_EQ(files().getWritablePath(), nested + "/");
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(files().setWritablePath(nested + "/"));
    EXPECT_EQ(files().getWritablePath(), nested + "/") << "no doubled slash";

    // A regular file in the middle of the path makes folder creation fail for every user, root
    // included, which permissions would not.
    std::string blocker = dir.write("file", "not a folder");
    EXPECT_FALSE(files().setWritablePath(blocker + "/sub"));
    EXPECT_EQ(logCount("cannot be created"), 1u);

    files().resetForTests();
    EXPECT_EQ(files().getWritablePath(), "");
    EXPECT_TRUE(files().getSearchPaths().empty());
    EXPECT_EQ(files().getRootPath(), "");
}

TEST_F(FilesTest, ARelativeWritableFolderIsKeptAbsoluteSoItsFilesAreNotTakenForPackNames) {
    bvtest::TempDir work;
    const fs::path before = fs::current_path();
    fs::current_path(work.path());
    const bool set = files().setWritablePath("w");
    // The working directory belongs to the whole process, so it is put back before ASSERT_TRUE can
    // leave the test. The result waits in a variable until then.
    fs::current_path(before);
    ASSERT_TRUE(set);
    // The relative name was resolved against the folder that was current during the call, so
    // changing back does not move it.
    EXPECT_EQ(files().getWritablePath(), work.path() + "/w/");
    // A photo written there and shown again is found where it was written, not in the pack.
    work.write("w/GalleryImageName.png", "photo");
    EXPECT_EQ(files().fullPathFor(files().getWritablePath() + "GalleryImageName.png"),
              work.path() + "/w/GalleryImageName.png");
}

}  // namespace
