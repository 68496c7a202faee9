// The photo screen: the photo over the whole screen (whatever size it was
// captured at) with home and save, the newest photo shown even when an older
// one of the same name was shown before, save capturing again for the
// gallery, a failed save that can be tried again, and home to the main menu.
#include "game/scenes/snap_shot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/graphics/image.h"
#include "engine/graphics/texture.h"
#include "engine/render/capture.h"
#include "engine/scene/sprite.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/menu.h"
#include "photo_support.h"
#include "scene_support.h"
#include "support/capture_fault.h"

using namespace engine;
using phototest::Rgb;

namespace {

// Points of the photo away from the menu's column.
const Vec2 kSpots[] = {{300, 100}, {480, 320}, {700, 500}, {900, 40}, {250, 600}};

class SnapShotTest : public scenetest::SceneTest {
protected:
    // Shows a full-screen picture with a marker on it, and captures it as the photo.
    void capturePicture(const char* background, Vec2 marker) {
        Scene* scene = Scene::create();
        Sprite* bg = Sprite::create(background);
        bg->setAnchorPoint({0, 0});
        scene->addChild(bg);
        Sprite* mark = Sprite::create("camera.png");
        mark->setPosition(marker);
        scene->addChild(mark);
        start<Layer>(scene);
        bool ok = false;
        captureScreen([&ok](bool succeeded, const std::string&) { ok = succeeded; }, Photo::kFileName);
        game.frames(2);
        ASSERT_TRUE(ok);
    }
    GamePlaySceneSnapShot* showPhoto() {
        snap = start<GamePlaySceneSnapShot>(GamePlaySceneSnapShot::createScene());
        game.frames(2);
        return snap;
    }
    std::string photoPath() const { return game.writable().path() + "/" + Photo::kFileName; }
    std::vector<std::string> sent(size_t from) const {
        std::vector<std::string> out;
        for (const auto& e : game.events("bridge_out", from)) out.push_back(e.str("json"));
        return out;
    }
    GamePlaySceneSnapShot* snap = nullptr;
};

TEST_F(SnapShotTest, ShowsThePhotoOverTheWholeScreenWithHomeAndSave) {
    capturePicture("selection/map.png", {600, 300});
    const phototest::Picture photo = phototest::load(photoPath());
    showPhoto();
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->getPhoto()->getBoundingBox(), Rect(0, 0, 960, 640));
    const phototest::Picture shown = phototest::drawn();
    for (Vec2 p : kSpots) EXPECT_EQ(shown.at(p), photo.at(p)) << p.x << "," << p.y;
    EXPECT_EQ(shown.at(Vec2{600, 300}), photo.at(Vec2{600, 300})) << "the marker";
    EXPECT_EQ(node("home")->getPosition(), Vec2(120, 220));
    EXPECT_EQ(node("save")->getPosition(), Vec2(120, 80));
    EXPECT_FALSE(node("replay")->isVisible());
    bvtest::expectTouchTargets(game.driver(), {"home", "save"});
    EXPECT_NE(snap->getExitOverlay(), nullptr);
    EXPECT_FALSE(any("missing", 0)) << game.describe({"missing"});
}

TEST_F(SnapShotTest, TheNewestPhotoIsShownEvenWhenAnOlderOneOfTheSameNameWasShownBefore) {
    capturePicture("selection/map.png", {600, 300});
    showPhoto();
    const Rgb first = phototest::drawn().at(kSpots[0]);
    ASSERT_NE(TextureCache::instance().getTexture(photoPath()), nullptr) << "the first photo is cached";
    capturePicture("mainMenu/bg.png", {300, 300});
    showPhoto();
    const phototest::Picture second = phototest::load(photoPath());
    const phototest::Picture shown = phototest::drawn();
    EXPECT_NE(shown.at(kSpots[0]), first);
    for (Vec2 p : kSpots) EXPECT_EQ(shown.at(p), second.at(p)) << p.x << "," << p.y;
}

TEST_F(SnapShotTest, AnyCapturedSizeFillsTheScreen) {
    Image big;
    big.width = 1920;
    big.height = 1280;
    big.pixels.assign(static_cast<size_t>(big.width) * big.height * 4, 200);
    std::string error;
    ASSERT_TRUE(encodePngFile(photoPath(), big, error)) << error;
    showPhoto();
    EXPECT_EQ(snap->getPhoto()->getBoundingBox(), Rect(0, 0, 960, 640));
}

TEST_F(SnapShotTest, SaveCapturesThePhotoAgainForTheGalleryOnce) {
    capturePicture("selection/map.png", {600, 300});
    const phototest::Picture photo = phototest::load(photoPath());
    SettingsStore::instance().setBool("scaleY", true);  // a banner is known: the screen is squeezed for it
    SettingsStore::instance().setInt("adData", 50);
    showPhoto();
    const float squeezed = snap->getScaleY();
    ASSERT_LT(squeezed, 1.0f);
    const Vec2 save = game.point("@save");
    const Vec2 home = game.point("@home");
    size_t from = game.mark();
    game.tap(save);
    EXPECT_FALSE(snap->getMenu()->isVisible()) << "the menu is out of the picture";
    EXPECT_EQ(effects(from), (std::vector<std::string>{"sounds/selection.mp3", "sounds/camera.mp3"}));
    game.frames(1);
    EXPECT_TRUE(snap->getMenu()->isVisible());
    EXPECT_FALSE(snap->getSaveItem()->isEnabled());
    EXPECT_EQ(sent(from), (std::vector<std::string>{R"({"calling_method_name":"savePhoto"})"}));
    EXPECT_TRUE(std::filesystem::exists(game.writable().path() + "/gallery/Brightvale-0001.png"));
    const phototest::Picture saved = phototest::load(photoPath());
    EXPECT_EQ(saved.at(home), photo.at(home)) << "no home button in the saved picture";
    EXPECT_EQ(saved.at(save), photo.at(save)) << "no save button either";
    for (Vec2 p : kSpots) EXPECT_EQ(saved.at(p), photo.at(p)) << "the photo at full height, " << p.x << "," << p.y;
    EXPECT_EQ(saved.at(Vec2{480, 635}), photo.at(Vec2{480, 635})) << "no black band over it";
    EXPECT_EQ(snap->getScaleY(), squeezed);

    size_t again = game.mark();
    game.tap(save);
    game.frames(1);
    EXPECT_TRUE(effects(again).empty()) << "saved once";
    EXPECT_TRUE(sent(again).empty());
}

TEST_F(SnapShotTest, AFailedSaveBringsTheMenuBackAndMayBeTriedAgain) {
    capturePicture("selection/map.png", {600, 300});
    showPhoto();
    bvtest::blockCaptureAt(photoPath());
    size_t from = game.mark();
    game.tap("@save");
    game.frames(1);
    EXPECT_TRUE(snap->getMenu()->isVisible());
    EXPECT_TRUE(snap->getSaveItem()->isEnabled());
    EXPECT_TRUE(sent(from).empty());
    EXPECT_FALSE(std::filesystem::exists(game.writable().path() + "/gallery"));

    bvtest::unblockCaptureAt(photoPath());
    size_t again = game.mark();
    game.tap("@save");
    game.frames(1);
    EXPECT_EQ(sent(again), (std::vector<std::string>{R"({"calling_method_name":"savePhoto"})"}));
}

TEST_F(SnapShotTest, HomeGoesToTheMainMenu) {
    capturePicture("selection/map.png", {600, 300});
    showPhoto();
    size_t from = game.mark();
    game.tap("@home");
    ASSERT_FALSE(effects(from).empty());
    EXPECT_EQ(effects(from).front(), "sounds/selection.mp3");
    auto scenes = game.events("scene", from);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].str("name"), "MainMenu");
    EXPECT_EQ(scenes[0].str("fade"), "0.5");
}

}  // namespace
