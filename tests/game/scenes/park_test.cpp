// Scene 10, the park: the steps in order with their timings (the swing, the
// chocolates, the cone in three taps, the scoops, the camera's pulse), taps
// out of turn, the camera at any moment (pixels: the stands and buttons left
// out, the frame in, the whole screen), a failed photo, the date ending on the
// photo screen with the same picture, and the day's two photos in the gallery.
#include "game/scenes/park.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/scene/sprite.h"
#include "engine/storage/settings_store.h"
#include "game/scenes/make_up.h"
#include "game/scenes/snap_shot.h"
#include "photo_support.h"
#include "scene_support.h"
#include "support/capture_fault.h"

using namespace engine;
using phototest::Rgb;
using Park = GamePlayScencePark;

namespace {

using Timetable = std::vector<std::pair<double, std::string>>;

class ParkTest : public scenetest::SceneTest {
protected:
    void startScene() {
        scene = start<Park>(Park::createScene());
        ASSERT_NE(scene, nullptr);
        entered = game.now();
    }
    // The script table from `from` on, seconds after t0, without the couple's breathing, and with
    // the explosions (after what else happens at the same moment).
    Timetable since(double t0, size_t from) const {
        Timetable out = timetable(from, t0, {"girl", "boy"});
        for (const auto& e : game.events("particles", from))
            if (e.str("node") == "explosion") out.emplace_back(std::round((e.t - t0) * 1000) / 1000, "explosion");
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return out;
    }
    // Taps target and returns what follows over `seconds` as a timetable from the tap.
    Timetable step(const std::string& target, double seconds) {
        size_t from = game.mark();
        const double tapped = game.now() + 1.0 / 30;  // the down is handled in the next frame
        game.tap(at(target));
        game.advance(seconds);
        return since(tapped, from);
    }
    // Plays the date up to the moment step `armed` answers.
    void playUntil(Park::Step armed) {
        game.advance(4.1);
        const struct {
            Park::Step step;
            const char* target;
            double chain;
        } script[] = {
            {Park::kSwing, "Jhola", 14.4},     {Park::kChocolate1, "cho1", 1.1},  {Park::kChocolate2, "cho2", 12.3},
            {Park::kCone1, "Con", 4.1},        {Park::kCone2, "Con", 4.1},        {Park::kCone3, "Con", 7.1},
            {Park::kScoop1, "IceCream1", 1.2}, {Park::kScoop2, "IceCream2", 1.2}, {Park::kScoop3, "IceCream3", 1.2},
            {Park::kScoop4, "IceCream4", 1.2}, {Park::kScoop5, "IceCream5", 2.1}};
        for (const auto& s : script) {
            if (s.step == armed) return;
            ASSERT_EQ(scene->armedStep(), s.step);
            game.tap(at(s.target));
            game.advance(s.chain);
        }
    }
    std::vector<std::string> sent(size_t from) const {
        std::vector<std::string> out;
        for (const auto& e : game.events("bridge_out", from)) out.push_back(e.str("json"));
        return out;
    }
    Park* scene = nullptr;
    double entered = 0;
};

TEST_F(ParkTest, TheEntryTakesTheGirlToTheSwingAndTheHandPointsAtIt) {
    startScene();
    game.advance(3.9);
    EXPECT_NEAR(timeOf("effect", "file", "sounds/Parkstart.mp3"), entered, 1e-6);
    EXPECT_NEAR(timeOf("anim", "name", "GirlGoing") - entered, 2.0, 1e-6);
    EXPECT_FALSE(node("Hand")->isVisible());
    EXPECT_EQ(scene->armedStep(), SceneFrame::kNoStep);
    size_t early = game.mark();
    game.tap(at("Jhola"));
    EXPECT_TRUE(effects(early).empty()) << "not armed yet";
    game.advance(0.2);
    EXPECT_TRUE(node("Hand")->isVisible());
    EXPECT_EQ(scene->armedStep(), Park::kSwing);
    EXPECT_NEAR(timeOf("anim", "name", "BreatAni") - entered, 1.0, 1e-6);
    bvtest::expectTouchTargets(game.driver(), {"Jhola", "home", "camera", "sound"});
}

TEST_F(ParkTest, TheSwingAndTheChocolatesKeepTheirTimetable) {
    startScene();
    game.advance(4.1);
    EXPECT_EQ(step("Jhola", 14.4), (Timetable{
                                       {0.0, "anim ParkScene:GirlSwing"},
                                       {0.0, "effect sounds/swing-move.mp3"},
                                       {6.2, "effect sounds/while-swing-done.mp3"},
                                       {6.2, "explosion"},
                                       {7.2, "effect sounds/popup-come.mp3"},
                                       {7.2, "anim ParkScene:BoyPopComing"},
                                       {8.2, "anim Pop1:DoorOpen"},
                                       {9.2, "effect sounds/parkpop1.mp3"},
                                       {9.2, "anim Pop1:lipAni loop"},
                                       {11.3, "pause Pop1:100"},
                                       {11.3, "anim Pop1:DoorClose"},
                                       {12.3, "anim ParkScene:BoyPopOut"},
                                       {12.3, "explosion"},
                                       {13.3, "anim ParkScene:ChoBgCome"},
                                       {14.3, "anim Chocolactes:ChoAni1 loop"},
                                   }));
    EXPECT_FALSE(node("Hand")->isVisible()) << "the pointer is for the swing only";
    bvtest::expectTouchTargets(game.driver(), {"cho1", "cho2", "home", "camera", "sound"});
    EXPECT_EQ(step("cho2", 0.5), Timetable{}) << "chocolate 1 comes first";
    EXPECT_EQ(step("cho1", 1.1), (Timetable{
                                     {0.0, "effect sounds/selection.mp3"},
                                     {0.0, "pause Chocolactes:30"},
                                     {0.0, "anim Chocolactes:Chomove1"},
                                     {1.0, "anim Chocolactes:ChoAni2 loop"},
                                     {1.0, "explosion"},
                                 }));
    EXPECT_FALSE(node("girl/Main/leftArmBoneTop/leftArmBoneCenter/leftArmBoneDown/Cholocate")->isVisible());
    EXPECT_EQ(step("cho2", 12.3), (Timetable{
                                      {0.0, "effect sounds/selection.mp3"},
                                      {0.0, "pause Chocolactes:110"},
                                      {0.0, "anim Chocolactes:Chomove2"},
                                      {1.0, "explosion"},
                                      {2.0, "anim ParkScene:ChocBgOut"},
                                      {3.0, "effect sounds/popup-come.mp3"},
                                      {3.0, "anim ParkScene:girlPopComing"},
                                      {4.0, "anim Pop2:DoorOpen"},
                                      {5.0, "effect sounds/parkpop2.mp3"},
                                      {5.0, "anim Pop2:lipAni loop"},
                                      {8.0, "pause Pop2:100"},
                                      {8.0, "anim Pop2:DoorClose"},
                                      {9.0, "anim ParkScene:girlPopOut"},
                                      {9.0, "explosion"},
                                      {10.0, "anim ParkScene:DecoBgComing"},
                                      {11.1, "anim ConDeco:ConComing"},
                                      {12.2, "anim ConDeco:ConANi1 loop"},
                                  }));
    EXPECT_TRUE(node("girl/Main/leftArmBoneTop/leftArmBoneCenter/leftArmBoneDown/Cholocate")->isVisible())
        << "the girl has her chocolate";
}

TEST_F(ParkTest, TheConeTakesThreeTapsEachArmedFourSecondsAfterTheLast) {
    startScene();
    playUntil(Park::kCone1);
    bvtest::expectTouchTargets(game.driver(), {"Con", "home", "camera", "sound"});
    const Timetable working = {
        {0.0, "effect sounds/selection.mp3"}, {0.0, "pause ConDeco:85"}, {0.0, "anim ConDeco:Conworking1"}};
    EXPECT_EQ(step("Con", 3.8), working);
    EXPECT_EQ(step("Con", 0), Timetable{}) << "3.9 s on, the second tap is not armed yet";
    game.advance(0.2);
    EXPECT_EQ(scene->armedStep(), Park::kCone2);
    const Timetable second = step("Con", 4.1);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[1], (std::pair<double, std::string>{0.0, "pause ConDeco:275"}));
    const std::pair<double, std::string> armed{4.0, "anim ConDeco:ConANi3 loop"};
    EXPECT_NE(std::find(second.begin(), second.end(), armed), second.end());
    EXPECT_EQ(step("Con", 7.1), (Timetable{
                                    {0.0, "effect sounds/selection.mp3"},
                                    {0.0, "pause ConDeco:465"},
                                    {0.0, "anim ConDeco:Conworking3"},
                                    {3.0, "explosion"},
                                    {4.5, "anim ParkScene:DecoBgOut"},
                                    {5.7, "anim ParkScene:IceCreamBgComing"},
                                    {7.0, "anim IceCreamBg:iceAni1 loop"},
                                }));
    EXPECT_FALSE(game.events("effects_stop").empty());
}

TEST_F(ParkTest, FiveScoopsInTurnAndThenTheCameraPulses) {
    startScene();
    playUntil(Park::kScoop1);
    bvtest::expectTouchTargets(
        game.driver(), {"IceCream1", "IceCream2", "IceCream3", "IceCream4", "IceCream5", "home", "camera", "sound"});
    const int pauses[] = {30, 110, 190, 270};
    for (int k = 1; k <= 4; ++k) {
        const std::string next = "IceCream" + std::to_string(k + 1);
        EXPECT_EQ(step(next, 0), Timetable{}) << next << " waits for its turn";
        EXPECT_EQ(step("IceCream" + std::to_string(k), 1.2),
                  (Timetable{{0.0, "effect sounds/touch-on-icr-cream-pieces.mp3"},
                             {0.0, "pause IceCreamBg:" + std::to_string(pauses[k - 1])},
                             {0.0, "anim IceCreamBg:moveIce" + std::to_string(k)},
                             {1.1, "effect sounds/icecreamdrop.mp3"},
                             {1.1, "anim IceCreamBg:iceAni" + std::to_string(k + 1) + " loop"},
                             {1.1, "explosion"}}))
            << k;
    }
    const float still = scene->getCameraButton()->getScale();
    EXPECT_EQ(step("IceCream5", 2.1), (Timetable{{0.0, "effect sounds/touch-on-icr-cream-pieces.mp3"},
                                                 {0.0, "pause IceCreamBg:350"},
                                                 {0.0, "anim IceCreamBg:moveIce5"},
                                                 {1.0, "effect sounds/icecreamdrop.mp3"},
                                                 {1.0, "explosion"},
                                                 {2.0, "anim ParkScene:IceCreamBgOut"}}));
    auto pulses = [&] {
        float most = still;
        for (int i = 0; i < 36; ++i) {
            game.frames(1);
            most = std::max(most, scene->getCameraButton()->getScale());
        }
        return most > still + 0.05f;
    };
    EXPECT_TRUE(pulses()) << "the camera pulses";
    EXPECT_EQ(scene->armedStep(), SceneFrame::kNoStep);
    game.advance(10);
    EXPECT_TRUE(pulses()) << "until it is pressed";
    EXPECT_FALSE(any("missing", 0)) << game.describe({"missing"});
}

// ---------------------------------------------------------------- the photo

// A moment of the date: the step armed then, or the chain before it, `into` seconds after that chain's tap.
struct Moment {
    const char* name;
    Park::Step armed;
    double into = -1;  // -1: the step itself
};

TEST_F(ParkTest, TheCameraAtAnyMomentTakesTheWholeScreenWithoutStandsOrButtons) {
    auto& store = SettingsStore::instance();
    store.setBool("scaleY", true);  // a banner is known: the scene is squeezed for it
    store.setInt("adData", 50);
    const Moment moments[] = {{"the intro", Park::kSwing, 1.0},
                              {"the swing's chain", Park::kChocolate1, 9.0},
                              {"the chocolates", Park::kChocolate1},
                              {"the cone's chain", Park::kCone2, 2.0},
                              {"the scoops", Park::kScoop3}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        startScene();
        if (m.into < 0) {
            playUntil(m.armed);
        } else if (m.armed == Park::kSwing) {
            game.advance(m.into);
        } else {
            playUntil(static_cast<Park::Step>(m.armed - 1));
            game.tap(at(m.armed == Park::kChocolate1 ? "Jhola" : "Con"));
            game.advance(m.into);
        }
        game.advance(1.0);
        const float squeezed = scene->getScaleY();
        EXPECT_LT(squeezed, 1.0f);
        // Where things stand and how the screen looks unsqueezed, as the photo takes it.
        scene->setScaleY(1);
        std::vector<Vec2> left;  // a little off each middle, clear of the finger's sparkle
        for (const char* n : {"home", "camera"}) left.push_back(at(n) + Vec2(20, -20));
        for (const char* stand : {"Chocolactes", "ConDeco", "IceCreamBg"}) {
            Node* s = node(stand);
            if (s->getPositionX() < 960) left.push_back(at(stand) + Vec2(0, -30));
        }
        const Vec2 sound = at("sound");
        const phototest::Picture before = phototest::drawn();
        scene->setScaleY(squeezed);

        size_t from = game.mark();
        game.tap(at("camera"));
        auto captured = game.events("capture", from);
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_TRUE(captured[0].get("ok")->asBool());
        const phototest::Picture photo = phototest::load(game.writable().path() + "/GalleryImageName.png");
        ASSERT_FALSE(photo.empty());
        EXPECT_EQ(photo.at(Vec2{480, 630}), (Rgb{0xf0, 0xc0, 0x40}))
            << "the frame's band at the very top: not squeezed";
        EXPECT_EQ(photo.at(Vec2{20, 320}), (Rgb{0xf0, 0xc0, 0x40}));
        for (Vec2 p : left) EXPECT_NE(photo.at(p), before.at(p)) << p.x << "," << p.y << " is left out";
        EXPECT_EQ(photo.at(sound), before.at(sound)) << "the sound switch is in it";
        EXPECT_NE(photo.at(sound), (Rgb{0xc7, 0xec, 0xb0}));
        for (const std::string& json : sent(from))
            EXPECT_EQ(json.find("savePhoto"), std::string::npos) << "the park hands nothing to the gallery itself";
        EXPECT_EQ(scene->getScaleY(), squeezed) << "the banner layout is back";
        auto scenes = game.events("scene", from);
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].str("name"), "GamePlaySceneSnapShot");
        EXPECT_EQ(scenes[0].str("fade"), "0.8");
        game.advance(1.0);
    }
}

// The camera pressed in the swing's chain just before its next steps: the
// photo leaves for the photo screen through its 0.8 s fade, and none of the
// chain's steps comes in it (the swing's end, the boy's pop-up and its talk
// played over the photo screen).
TEST_F(ParkTest, APhotoTakenMidChainLeavesNothingOfTheParkRunning) {
    startScene();
    playUntil(Park::kSwing);
    const double tapped = game.now() + 1.0 / 30;
    game.tap(at("Jhola"));
    advanceToPress(tapped, 6.1);
    expectOnlyTheNextScreen(
        "the camera 0.1 s before the swing's end", [&] { game.tap(at("camera")); }, &GamePlaySceneSnapShot::createScene,
        0.8,
        [&](size_t from, size_t change) {
            ASSERT_EQ(game.events("capture", from).size(), 1u);
            EXPECT_LE(game.events("capture", from)[0].frame, game.all()[change].frame) << "taken before it leaves";
        });
}

TEST_F(ParkTest, AFailedPhotoBringsBackTheStandsTheButtonsAndTheListeners) {
    SettingsStore::instance().setBool("scaleY", true);
    SettingsStore::instance().setInt("adData", 50);
    startScene();
    playUntil(Park::kChocolate1);
    const float squeezed = scene->getScaleY();
    bvtest::blockCaptureAt(game.writable().path() + "/GalleryImageName.png");
    size_t from = game.mark();
    game.tap(at("camera"));
    auto captured = game.events("capture", from);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_FALSE(captured[0].get("ok")->asBool());
    for (const char* n : {"home", "camera", "Chocolactes", "ConDeco", "IceCreamBg"})
        EXPECT_TRUE(node(n)->isVisible()) << n;
    EXPECT_FALSE(node("photoFrame")->isVisible());
    EXPECT_EQ(scene->getScaleY(), squeezed);
    EXPECT_TRUE(game.events("scene", from).empty());
    for (const std::string& json : sent(from)) EXPECT_EQ(json.find("savePhoto"), std::string::npos);
    bool logged = false;
    for (const auto& e : game.events("log", from)) logged = logged || e.str("text").rfind("photo not taken", 0) == 0;
    EXPECT_TRUE(logged);
    // The scene answers as before: its step, the camera again, home.
    EXPECT_FALSE(step("cho1", 0.2).empty());
    bvtest::unblockCaptureAt(game.writable().path() + "/GalleryImageName.png");
    size_t again = game.mark();
    game.tap(at("camera"));
    auto scenes = game.events("scene", again);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].str("name"), "GamePlaySceneSnapShot");
}

TEST_F(ParkTest, TheDateEndsOnThePhotoScreenShowingThatPicture) {
    startScene();
    playUntil(Park::kCone1);
    game.tap(at("camera"));
    game.until("entered", {{"name", "GamePlaySceneSnapShot"}}, 2);
    const phototest::Picture photo = phototest::load(game.writable().path() + "/GalleryImageName.png");
    const phototest::Picture shown = phototest::drawn();
    for (Vec2 p : {Vec2{300, 100}, Vec2{470, 420}, Vec2{760, 300}, Vec2{900, 600}, Vec2{830, 580}, Vec2{480, 630}})
        EXPECT_EQ(shown.at(p), photo.at(p)) << p.x << "," << p.y;
}

TEST_F(ParkTest, TheDaysTwoPhotosArriveInTheGalleryUnderTheirOwnNames) {
    const std::string gallery = game.writable().path() + "/gallery/";
    start<GamePlayScenceMakeUp>(GamePlayScenceMakeUp::createScene());
    game.advance(3.2);
    game.tap(at("camera"));
    ASSERT_TRUE(std::filesystem::exists(gallery + "Brightvale-0001.png"));

    startScene();
    playUntil(Park::kChocolate1);
    game.tap(at("camera"));
    game.until("entered", {{"name", "GamePlaySceneSnapShot"}}, 2);
    game.tap(at("save"));
    game.frames(1);
    ASSERT_TRUE(std::filesystem::exists(gallery + "Brightvale-0002.png"));
    const phototest::Picture first = phototest::load(gallery + "Brightvale-0001.png");
    const phototest::Picture second = phototest::load(gallery + "Brightvale-0002.png");
    int differ = 0;
    for (float x = 40; x < 960; x += 80)
        for (float y = 40; y < 640; y += 80) differ += first.at(Vec2{x, y}) != second.at(Vec2{x, y});
    EXPECT_GT(differ, 60) << "of 96 places: the make-up corner, then the park";
}

}  // namespace
