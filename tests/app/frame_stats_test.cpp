// --stats and --draw-every-frame: the options, the lines printed at exit, and
// a headless run that draws every frame as a device does.
#include "app/frame_stats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/driver.h"
#include "app/frame_renderer.h"
#include "app/game_app.h"
#include "app/options.h"
#include "engine/core/trace.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"

namespace {

TEST(FrameStatsOptions, ParseTheFlagsAndABudgetInMebibytes) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--stats", "--draw-every-frame", "--texture-budget", "24"}, true},
        {{"--texture-budget", "0"}, true},
        {{"--texture-budget", "-1"}, false},
        {{"--texture-budget", "lots"}, false},
        {{"--texture-budget"}, false},
        {{"--texture-budget", "5000"}, false},
    };
    for (const Case& c : cases) {
        bv::ProgramOptions o;
        std::string error;
        EXPECT_EQ(bv::parseOptions(c.args, o, error), c.ok) << c.args.back() << ": " << error;
    }
    bv::ProgramOptions o;
    std::string error;
    ASSERT_TRUE(bv::parseOptions(cases[0].args, o, error));
    EXPECT_TRUE(o.stats);
    EXPECT_TRUE(o.host.drawEveryFrame);
    EXPECT_EQ(o.host.textureBudget, 24u * 1024 * 1024);
    bv::ProgramOptions plain;
    ASSERT_TRUE(bv::parseOptions({}, plain, error));
    EXPECT_FALSE(plain.stats);
    EXPECT_FALSE(plain.host.drawEveryFrame);
    EXPECT_EQ(plain.host.textureBudget, engine::TextureCache::kDefaultByteBudget);
}

TEST(FrameStatsRun, DrawsEveryFrameAndNamesTheSceneBuiltInTheLongestFrame) {
    bvtest::TempDir dir;
    bv::Driver driver(bv::gameHandlers());
    bv::FrameStats stats;
    driver.setFrameStats(&stats);
    bv::HostOptions options;
    options.assets = BV_TEST_ASSETS;
    options.writable = dir.path() + "/w";
    options.feedServer = bvtest::kNoFeedServer;
    options.width = 321;  // a size no other test draws at
    options.height = 203;
    options.drawEveryFrame = true;
    ASSERT_TRUE(driver.launch(options));
    driver.advance(1.0);  // Policy hands over to the splash at 0.4 s
    EXPECT_EQ(bv::FrameRenderer::instance().framebuffer().width(), 321) << "frames are drawn without a capture";
    EXPECT_EQ(stats.frameCount(), 31u) << "the launch and 30 frames";
    EXPECT_LE(stats.median(), stats.percentile(0.99));
    EXPECT_LE(stats.percentile(0.99), stats.longest());
    const std::string report = stats.report(driver.time());
    for (const char* line : {"31 frames, 1.0 s of game time", "frame time median", "99th percentile", "longest frame",
                             "textures decoded", "peak resident memory"})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in:\n" << report;
    driver.setFrameStats(nullptr);
    driver.shutdown();
}

TEST(FrameStatsRun, AFrameIsNamedAfterTheScenesStartedInIt) {
    bv::FrameStats stats;
    engine::trace::emit("scene", {{"name", "Before"}, {"fade", 0.0}});  // outside any frame: ignored
    stats.beginFrame();
    engine::trace::emit("scene", {{"name", "Policy"}, {"fade", 0.0}});
    engine::trace::emit("scene", {{"name", "Splash"}, {"fade", 0.5}});
    engine::trace::emit("effect", {{"file", "x.mp3"}});
    stats.endFrame();
    EXPECT_EQ(stats.frameCount(), 1u);
    EXPECT_EQ(stats.longestBuilt(), "Policy+Splash");
    EXPECT_NE(stats.report(0).find("building Policy+Splash"), std::string::npos) << stats.report(0);
}

TEST(FrameStatsRun, TheProgramPrintsTheStatisticsAtExit) {
    bvtest::TempDir dir;
    const std::string exe = std::string(BV_BINARY_DIR) + "/brightvale";
    const std::string cmd = exe + " --headless --stats --draw-every-frame --seconds 1 --feed-server " +
                            std::string(bvtest::kNoFeedServer) + " --writable " + dir.path() + "/w 2>" + dir.path() +
                            "/err.txt";
    ASSERT_EQ(WEXITSTATUS(system(cmd.c_str())), 0);
    std::ifstream err(dir.path() + "/err.txt");
    std::stringstream text;
    text << err.rdbuf();
    EXPECT_NE(text.str().find("stats: frame time median"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("stats: longest frame"), std::string::npos) << text.str();
}

}  // namespace
