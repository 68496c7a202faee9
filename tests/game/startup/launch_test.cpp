// Start-up: the view and search paths, the launch values in their order, what
// survives a relaunch, and the 0.4 s hand-over (also across background).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stage.h"
#include "engine/storage/files.h"
#include "engine/storage/settings_store.h"
#include "support/game_harness.h"

using engine::SettingsStore;
using engine::Stage;

namespace {

TEST(Launch, SetsUpTheViewAndSearchPaths) {
    bvtest::GameHarness game;
    game.launch();
    Stage& stage = Stage::instance();
    EXPECT_EQ(stage.getViewName(), "thisGame");
    EXPECT_FALSE(stage.isDisplayStats());
    EXPECT_DOUBLE_EQ(stage.getAnimationInterval(), 1.0 / 30.0);
    EXPECT_EQ(stage.getDesignResolution(), engine::Size(960, 640));
    EXPECT_EQ(engine::Files::instance().getSearchPaths(),
              (std::vector<std::string>{"Armatures", "misc", "scenes", "sounds", "starsPop"}));
    EXPECT_EQ(stage.getGLContextAttrs().depth, 24);
    EXPECT_EQ(stage.getGLContextAttrs().stencil, 8);
    auto scenes = game.events("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes[0].str("name"), "Policy");
    EXPECT_EQ(scenes[0].str("fade"), "0");
}

TEST(Launch, WritesTheLaunchValuesInOrder) {
    bvtest::GameHarness game;
    game.launch();
    // Policy's own bases write first (the touch lock); its init then writes the table in order.
    std::vector<std::string> expected = {"scaleY",      "adData",     "totalCoins",    "currentLevel", "soundState",
                                         "effectState", "touchState", "bannerAllowed", "scene_0"};
    for (int i = 1; i <= 9; ++i) expected.push_back("scene_" + std::to_string(i));
    for (const char* k : {"useCase", "load", "show"}) expected.push_back(k);
    std::vector<std::string> written;
    bool inPolicy = false;
    for (const auto& e : game.events("setting")) {
        if (e.str("key") == "scaleY") inPolicy = true;
        if (inPolicy) written.push_back(e.str("key"));
        if (e.str("key") == "show") break;
    }
    EXPECT_EQ(written, expected) << game.describe({"setting"});
    SettingsStore& store = SettingsStore::instance();
    EXPECT_EQ(store.getInt("totalCoins"), 20);
    EXPECT_EQ(store.getInt("useCase"), 2);
    EXPECT_EQ(store.getInt("load"), 5);
    EXPECT_EQ(store.getInt("show"), 1);
    EXPECT_TRUE(store.getBool("scene_0"));
    EXPECT_FALSE(store.getBool("scene_9", true));
}

TEST(Launch, RelaunchOverwritesTheLaunchKeysButKeepsTheScreenFlags) {
    bvtest::TempDir writable;
    {
        bvtest::GameHarness first;
        first.launch(writable.path());
        SettingsStore& store = SettingsStore::instance();
        store.setInt("totalCoins", 3);
        store.setBool("soundState", false);
        store.setInt("useCase", 7);
        store.setBool("isOnMain", true);
        store.setBool("isAdShowing", true);
        store.setBool("isOnLoading", true);
    }
    bvtest::GameHarness second;
    second.launch(writable.path());
    SettingsStore& store = SettingsStore::instance();
    EXPECT_EQ(store.getInt("totalCoins"), 20);
    EXPECT_TRUE(store.getBool("soundState"));
    EXPECT_EQ(store.getInt("useCase"), 2);
    EXPECT_TRUE(store.getBool("isOnMain"));
    EXPECT_TRUE(store.getBool("isAdShowing"));
    EXPECT_TRUE(store.getBool("isOnLoading"));
}

TEST(Launch, HandsOverAfterFourTenthsOfASecond) {
    bvtest::GameHarness game;
    game.launch();
    auto next = game.until("scene", {}, 2);
    EXPECT_NEAR(next.t, 0.4, 1e-9);
    EXPECT_EQ(next.str("fade"), "0.5");
}

TEST(Launch, HandOverWaitResumesAfterBackground) {
    bvtest::GameHarness game;
    game.launch();
    game.advance(0.2);
    game.driver().background();
    game.advance(3.0);  // no frames advance while in the background
    EXPECT_EQ(game.events("scene").size(), 1u);
    game.driver().foreground();
    auto next = game.until("scene", {}, 2);
    EXPECT_NEAR(next.t, 0.4, 1e-9) << "the wait resumes where it stopped, in game time";
}

}  // namespace
