// Scene 4, the make-up corner: the tools answer once they pulse, the paged
// panel (arrows wrapping both ways, the page kept across categories, only the
// category's own thumbnails), a look raising its brush, the rub (done at 240,
// set to 255, the old layer cleared, kept off target and on release), the
// photo (pixels: the look and the frame in, the controls out; the gallery gets
// it), a failed photo, and the touch targets of every phase.
#include "game/scenes/make_up.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/sprite.h"
#include "engine/storage/settings_store.h"
#include "photo_support.h"
#include "scene_support.h"
#include "support/capture_fault.h"
#include "tool_places.h"

using namespace engine;
using phototest::Rgb;

namespace {

const Vec2 kRaised = scenetest::homeOf(4, "brush1");  // every brush's home
constexpr Vec2 kLowered{248.32f, -115};

class MakeUpTest : public scenetest::SceneTest {
protected:
    // Runs scene 4 and waits until its tools pulse (3.1 s after the entry).
    void startScene(bool untilReady = true) {
        scene = start<GamePlayScenceMakeUp>(GamePlayScenceMakeUp::createScene());
        ASSERT_NE(scene, nullptr);
        entered = game.now();
        if (untilReady) game.advance(3.2);
    }
    static std::string n(const char* prefix, int k) { return prefix + std::to_string(k); }
    static std::string thumb(int c, int m) { return "thumb" + std::to_string(c) + "_" + std::to_string(m); }
    Node* layer(int c) { return node(n("Girl/Main/faceBone/MakeUpItem", c)); }
    // The thumbnails shown, by name, in panel order.
    std::vector<std::string> shownThumbnails() {
        std::vector<std::string> out;
        for (Node* t : node("gride")->getChildren())
            if (t->getName().rfind("thumb", 0) == 0 && t->isVisible()) out.push_back(t->getName());
        return out;
    }
    // Opens tool c and picks picture m (on the page the panel shows).
    void choose(int c, int m) {
        game.tap(at(n("btn", c)));
        game.tap(at(thumb(c, m)));
        game.advance(0.6);  // the brush is up
    }
    // Grabs the raised brush c and rubs it over its target `steps` times.
    void rub(int c, int steps, bool lift = true) {
        Vec2 face = at(n("dummy", c));
        down(at(n("brush", c)));
        for (int i = 0; i < steps; ++i) move(face + Vec2(static_cast<float>(i % 3), 0));
        if (lift) up(face);
    }
    GamePlayScenceMakeUp* scene = nullptr;
    double entered = 0;
};

TEST_F(MakeUpTest, TheToolsComeUpAndAnswerOnlyOnceTheyPulse) {
    startScene(false);
    game.advance(2.5);
    size_t early = game.mark();
    game.tap(at("btn1"));
    EXPECT_FALSE(node("gride")->isVisible()) << "no tool answers before ButtonAni";
    EXPECT_TRUE(effects(early).empty());
    game.advance(1.0);
    EXPECT_NEAR(timeOf("effect", "file", "sounds/MakeUpstart.mp3"), entered, 1e-6);
    EXPECT_NEAR(timeOf("anim", "name", "ButtonComing") - entered, 1.0, 1e-6);
    EXPECT_NEAR(timeOf("anim", "name", "ButtonAni") - entered, 3.1, 1e-6);
    EXPECT_NEAR(timeOf("anim", "name", "BreatAni") - entered, 1.0, 1e-6);
    EXPECT_NEAR(timeOf("anim", "name", "CurtinAni"), entered, 0.1) << "the curtains sway from the start";

    size_t from = game.mark();
    game.tap(at("btn1"));
    EXPECT_TRUE(node("gride")->isVisible());
    EXPECT_TRUE(scene->isPanelOpen());
    EXPECT_EQ(shownThumbnails(), (std::vector<std::string>{"thumb1_1", "thumb1_2", "thumb1_3"}));
    EXPECT_EQ(effects(from), (std::vector<std::string>{"sounds/brushselection.mp3"}));
    EXPECT_EQ(game.events("effects_stop", from).size(), 3u) << "effects stop before each thumbnail is shown";
}

TEST_F(MakeUpTest, ThePanelsArrowsWrapBothWaysAndThePageIsKeptAcrossCategories) {
    startScene();
    game.tap(at("btn1"));
    const struct {
        const char* arrow;
        int page;
        std::vector<std::string> shown;
    } turns[] = {
        {"girdbtn2", 3, {"thumb1_10", "thumb1_11", "thumb1_12"}},  // back from the first page to the last
        {"girdbtn1", 0, {"thumb1_1", "thumb1_2", "thumb1_3"}},     // on from the last to the first
        {"girdbtn1", 1, {"thumb1_4", "thumb1_5", "thumb1_6"}},    {"girdbtn1", 2, {"thumb1_7", "thumb1_8", "thumb1_9"}},
        {"girdbtn2", 1, {"thumb1_4", "thumb1_5", "thumb1_6"}},
    };
    for (const auto& t : turns) {
        game.tap(at(t.arrow));
        EXPECT_EQ(scene->getPage(), t.page) << t.arrow;
        EXPECT_EQ(shownThumbnails(), t.shown) << t.arrow;
    }
    game.tap(at("btn3"));
    EXPECT_EQ(scene->getCategory(), 2);
    EXPECT_EQ(shownThumbnails(), (std::vector<std::string>{"thumb3_4", "thumb3_5", "thumb3_6"}))
        << "page 2 of lashes, and none of blush's";

    // The arrows answer to their own visibility: out of sight, they still turn the page.
    game.tap(at("thumb3_5"));
    ASSERT_FALSE(node("gride")->isVisible());
    game.tap(at("girdbtn1"));
    EXPECT_EQ(scene->getPage(), 2);
}

TEST_F(MakeUpTest, ALookClearsItsLayerRaisesItsBrushAndLowersTheOthers) {
    startScene();
    size_t from = game.mark();
    game.tap(at("btn4"));
    game.tap(at("girdbtn1"));
    game.tap(at("thumb4_5"));
    EXPECT_EQ(effects(from),
              (std::vector<std::string>{"sounds/brushselection.mp3", "sounds/DressApply/3.mp3", "MakeUpApply.mp3"}));
    auto* lips = dynamic_cast<Sprite*>(layer(4));
    ASSERT_NE(lips, nullptr);
    EXPECT_EQ(lips->getImageFile(), "MakeUp/Applyitem4/5.png");
    EXPECT_EQ(lips->getOpacity(), 0);
    EXPECT_EQ(node("Girl/Main/faceBone/lip1")->getOpacity(), 255);
    EXPECT_FALSE(node("gride")->isVisible());
    EXPECT_TRUE(shownThumbnails().empty());
    EXPECT_FALSE(scene->isPanelOpen());
    game.advance(0.5);
    EXPECT_EQ(node("brush4")->getPosition(), kRaised);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(node(n("brush", c))->getPosition(), kLowered) << c;

    // Blush plays only its own sound; its look lowers the lipstick brush.
    size_t blush = game.mark();
    choose(1, 2);
    EXPECT_EQ(effects(blush), (std::vector<std::string>{"sounds/brushselection.mp3", "sounds/DressApply/0.mp3"}));
    EXPECT_EQ(node("brush1")->getPosition(), kRaised);
    EXPECT_EQ(node("brush4")->getPosition(), kLowered);
    size_t grab = game.mark();
    down(at("brush1"));
    up(at("brush1"));
    EXPECT_TRUE(timeOf("effect", "file", "sounds/brushrub.mp3", grab) < 0);
    EXPECT_EQ(scene->isPanelOpen(), false);
}

TEST_F(MakeUpTest, ARubIsDoneAtTheFirstStepAt240SetTo255WithTheOldLayerCleared) {
    startScene();
    choose(4, 2);
    Node* lips = layer(4);
    Node* oldLips = node("Girl/Main/faceBone/lip1");
    size_t from = game.mark();
    rub(4, 240, false);
    EXPECT_EQ(lips->getOpacity(), 240);
    EXPECT_EQ(oldLips->getOpacity(), 15);
    EXPECT_TRUE(node("brushpar4")->isVisible()) << "the sparkle while the brush touches the face";
    int rubs = 0;
    for (const auto& f : effects(from)) rubs += f == "sounds/brushrub.mp3";
    EXPECT_EQ(rubs, 6) << "every 40 steps";
    size_t done = game.mark();
    move(at("dummy4"));
    EXPECT_EQ(lips->getOpacity(), 255);
    EXPECT_EQ(oldLips->getOpacity(), 0);
    EXPECT_FALSE(node("brushpar4")->isVisible());
    auto sounds = effects(done);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].substr(0, 14), "sounds/MakeUp/");
    EXPECT_GE(sounds[0][14], '0');
    EXPECT_LE(sounds[0][14], '4');
    EXPECT_FALSE(game.events("effects_stop", done).empty());
    move(at("dummy4") + Vec2(30, 30));
    up(at("dummy4"));
    game.advance(0.3);
    EXPECT_EQ(node("brush4")->getPosition(), kLowered) << "down 0.3 s after the look is on";
    down(kLowered + Vec2(0, 60));
    up(kLowered + Vec2(0, 60));
    EXPECT_EQ(lips->getOpacity(), 255) << "a finished brush is not picked up again";
}

TEST_F(MakeUpTest, OffTargetAndReleasedTheLookKeepsWhatItReached) {
    startScene();
    choose(1, 7);
    Node* blush = layer(1);
    rub(1, 30, false);
    ASSERT_EQ(blush->getOpacity(), 30);
    size_t off = game.mark();
    move({700, 200});
    EXPECT_EQ(blush->getOpacity(), 30);
    EXPECT_FALSE(node("brushpar1")->isVisible());
    EXPECT_FALSE(game.events("effects_stop", off).empty());
    move(at("dummy1"));
    EXPECT_TRUE(node("brushpar1")->isVisible());
    up(at("dummy1"));
    EXPECT_FALSE(node("brushpar1")->isVisible()) << "no sparkle on a brush that is let go";
    EXPECT_EQ(blush->getOpacity(), 31);
    game.advance(0.3);
    EXPECT_EQ(node("brush1")->getPosition(), kRaised) << "back up 0.3 s after the release";
    rub(1, 209, false);
    EXPECT_EQ(blush->getOpacity(), 240) << "the next rub goes on from there";
    move(at("dummy1"));
    EXPECT_EQ(blush->getOpacity(), 255);
    up(at("dummy1"));
}

TEST_F(MakeUpTest, ThePhotoShowsTheLookAndTheFrameButNoneOfTheControls) {
    SettingsStore::instance().setBool("scaleY", true);  // a banner is known: the scene is squeezed for it
    SettingsStore::instance().setInt("adData", 50);
    startScene();
    choose(4, 3);
    rub(4, 241);
    game.advance(0.4);
    choose(1, 5);  // a raised brush, and then the panel open, for the photo to leave out
    game.tap(at("btn2"));
    ASSERT_TRUE(node("gride")->isVisible());

    const std::vector<std::string> controls = {"home", "next",   "camera",   "btn1",     "btn2",    "btn3",
                                               "btn4", "brush1", "thumb2_1", "girdbtn1", "girdbtn2"};
    game.advance(1.0);
    const float squeezed = scene->getScaleY();
    ASSERT_LT(squeezed, 1.0f);
    // Where things stand and how the screen looks at full height, as the photo takes it: each
    // control's middle, where its picture is solid; the camera's a little off it, clear of the
    // finger's sparkle (in the photo too: it starts with the tap).
    std::map<std::string, Vec2> where;
    Vec2 lips, sound;
    const auto unsqueezed = [&] {
        scene->setScaleY(1);
        for (const auto& c : controls) where[c] = at(c) + (c == "camera" ? Vec2(18, -14) : Vec2(0, 0));
        lips = at("Girl/Main/faceBone/MakeUpItem4");
        sound = at("sound");
        phototest::Picture picture = phototest::drawn();
        scene->setScaleY(squeezed);
        return picture;
    };
    const phototest::Picture before = unsqueezed();

    size_t from = game.mark();
    game.tap(at("camera"));
    auto captured = game.events("capture", from);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_TRUE(captured[0].get("ok")->asBool());
    const std::string file = game.writable().path() + "/GalleryImageName.png";
    const phototest::Picture photo = phototest::load(file);
    ASSERT_FALSE(photo.empty());
    for (const auto& c : controls)
        EXPECT_NE(photo.at(where[c]), before.at(where[c])) << c << " is left out of the photo";
    EXPECT_EQ(photo.at(lips), phototest::middleOf("MakeUp/Applyitem4/3.png")) << "the lipstick chosen";
    EXPECT_EQ(photo.at(lips), before.at(lips));
    EXPECT_EQ(photo.at(Vec2{20, 320}), (Rgb{0xf0, 0xc0, 0x40})) << "the frame's band";
    EXPECT_EQ(photo.at(Vec2{480, 630}), (Rgb{0xf0, 0xc0, 0x40})) << "at the very top: the whole screen";
    EXPECT_EQ(photo.at(sound), before.at(sound)) << "the sound switch stays";

    const std::vector<std::string> bridge = [&] {
        std::vector<std::string> out;
        for (const auto& e : game.events("bridge_out", from)) out.push_back(e.str("json"));
        return out;
    }();
    EXPECT_EQ(bridge, (std::vector<std::string>{R"({"calling_method_name":"savePhoto"})"}));
    EXPECT_EQ(scene->getScaleY(), squeezed) << "the banner layout is back";
    const std::string saved = game.writable().path() + "/gallery/Brightvale-0001.png";
    EXPECT_TRUE(std::filesystem::exists(saved)) << "the desktop gallery has it";

    // Everything is back, the panel closed.
    game.advance(1.0);
    const phototest::Picture after = unsqueezed();
    for (const auto& c : controls) {
        if (c.rfind("thumb", 0) != 0 && c.rfind("girdbtn", 0) != 0) {
            EXPECT_EQ(after.at(where[c]), before.at(where[c])) << c << " is back";
        }
    }
    EXPECT_FALSE(node("gride")->isVisible());
    EXPECT_FALSE(node("photoFrame")->isVisible());
    EXPECT_FALSE(scene->isPanelOpen());
    EXPECT_FALSE(any("missing", 0)) << game.describe({"missing"});
}

TEST_F(MakeUpTest, AFailedPhotoBringsTheControlsBackAndSavesNothing) {
    startScene();
    bvtest::blockCaptureAt(game.writable().path() + "/GalleryImageName.png");
    choose(2, 1);
    size_t from = game.mark();
    game.tap(at("camera"));
    auto captured = game.events("capture", from);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_FALSE(captured[0].get("ok")->asBool());
    for (const char* c :
         {"home", "next", "camera", "btn1", "btn2", "btn3", "btn4", "brush1", "brush2", "brush3", "brush4"})
        EXPECT_TRUE(node(c)->isVisible()) << c;
    EXPECT_FALSE(node("photoFrame")->isVisible());
    EXPECT_TRUE(game.events("bridge_out", from).empty()) << game.describe({"bridge_out"}, from);
    EXPECT_FALSE(std::filesystem::exists(game.writable().path() + "/gallery"));
    // The scene answers as before: the brush can be used and the tools opened.
    rub(2, 5);
    EXPECT_EQ(layer(2)->getOpacity(), 5);
    game.tap(at("btn3"));
    EXPECT_TRUE(scene->isPanelOpen());
}

TEST_F(MakeUpTest, TouchTargetsAreFoundByNameInEveryPhase) {
    startScene();
    const std::vector<std::string> frame = {"home", "next", "camera", "sound", "btn1", "btn2", "btn3", "btn4"};
    bvtest::expectTouchTargets(game.driver(), frame);
    game.tap(at("btn2"));
    auto withPanel = frame;
    withPanel.insert(withPanel.end(), {"thumb2_1", "thumb2_2", "thumb2_3", "girdbtn1", "girdbtn2"});
    bvtest::expectTouchTargets(game.driver(), withPanel);
    game.tap(at("thumb2_2"));
    game.advance(0.6);
    auto withBrush = frame;
    withBrush.emplace_back("brush2");
    bvtest::expectTouchTargets(game.driver(), withBrush);
    // A raised brush can reach every target on the face.
    for (int c = 1; c <= 4; ++c) {
        Node* brush = node("brush2");
        const Vec2 home = brush->getPosition();
        down(at("brush2"));
        move(at(n("dummy", c)));
        EXPECT_TRUE(brush->getBoundingBox().intersectsRect(node(n("dummy", c))->getBoundingBox())) << c;
        up(at(n("dummy", c)));
        game.advance(0.4);
        EXPECT_EQ(brush->getPosition(), home);
    }
}

}  // namespace
