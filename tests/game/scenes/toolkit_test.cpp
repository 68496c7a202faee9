// The frame's toolkit as a scene uses it: held tools (picked only when ready,
// following their own finger, landing on overlap, flying home and glowing again),
// a rub run by the frame, tap steps one at a time, hit tests in one space under
// a moved and scaled parent, a node the scene file lacks, leaving through
// the popup while the loading overlay is up, and photos that work and fail.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/graphics/image.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "engine/storage/settings_store.h"
#include "engine/timeline/timeline.h"
#include "game/scenes/photo.h"
#include "game/scenes/scene_frame.h"
#include "game/shell/level_up.h"
#include "scene_support.h"
#include "support/capture_fault.h"

using namespace engine;

namespace {

// A small room: a tool, a drop box, a face with a foam layer to rub, and a
// panel moved and scaled to half size holding a button and a slot.
const char* kRoomFile = R"({
  "version": 1,
  "root": {"name": "Room", "size": [960, 640], "children": [
    {"name": "tool", "type": "Sprite", "image": "example/star.png", "position": [100, 100], "size": [40, 40]},
    {"name": "box", "type": "Sprite", "image": "example/star.png", "position": [500, 100], "size": [100, 100]},
    {"name": "face", "type": "Sprite", "image": "example/star.png", "position": [300, 400], "size": [120, 120]},
    {"name": "foam", "type": "Sprite", "image": "example/star.png", "position": [300, 400], "size": [120, 120],
     "opacity": 200},
    {"name": "panel", "position": [600, 400], "scale": 0.5, "children": [
      {"name": "button", "type": "Sprite", "image": "example/star.png", "position": [100, 100], "size": [80, 80]},
      {"name": "slot", "type": "Sprite", "image": "example/star.png", "position": [400, -200], "size": [80, 80]}
    ]}
  ]},
  "animations": [{"name": "toolAni", "start": 0, "end": 20}, {"name": "BreatAni", "start": 30, "end": 40},
                 {"name": "BrushAni", "start": 50, "end": 60}, {"name": "BreathAni", "start": 70, "end": 80},
                 {"name": "CommonAni", "start": 90, "end": 100}, {"name": "BothAni", "start": 110, "end": 120}]
})";

class Room : public SceneFrame {
public:
    static Scene* make(const std::string& file) { return scenetest::sceneOf<Room>(file); }
    const char* typeName() const override { return "Room"; }

    enum Step { kButton, kFace };
    HeldTool* tool = nullptr;
    HeldTool* slotTool = nullptr;
    Rub* rub = nullptr;
    Node* panel = nullptr;
    std::vector<std::string> said;
    int moves = 0;  // the tool's onMove
    Photo photo;
    PhotoRow photoRow;  // what the camera button takes (the frame is the scene's)
    using SceneFrame::arm;
    using SceneFrame::finishStep;
    using SceneFrame::hit;
    using SceneFrame::overlaps;
    // The room's own timeline stands in for a girl's.
    void idle() { idleGirl(rootNode, root); }
    // ... and for a couple's.
    void idleAsCouple() { idleCouple(rootNode, root); }
    float rootSpeed() const { return root.get()->getTimeSpeed(); }

protected:
    explicit Room(const std::string& file) : SceneFrame(values(file)) {}
    static SceneFrameValues values(const std::string& file) {
        return {.number = 3, .rootFile = file.c_str(), .home = {60, 580}, .next = {210, 580}, .camera = {290, 580}};
    }
    void forwardButtonTapped() override {
        PhotoRow row = photoRow;
        row.frame = photoFrame;
        row.done = [this](bool ok, const std::string&) { said.push_back(ok ? "photo taken" : "photo failed"); };
        said.push_back(photo.take(this, row) ? "photo" : "no photo");
    }
    void buildScene() override {
        panel = child(rootNode, "panel");
        tool = addTool({.node = child(rootNode, "tool"),
                        .home = {100, 100},
                        .backSeconds = 0.5,
                        .pickSound = "sounds/selection.mp3",
                        .held = {.scale = 1.5f},
                        .rest = {.scale = 1.0f},
                        .onPick = [this] { said.push_back("pick"); },
                        .onRelease = [this] { said.push_back("release"); },
                        .attention = [this] { root.loop("toolAni"); },
                        .dropTarget = child(rootNode, "box"),
                        .onLand = [this] { said.push_back("land"); },
                        .onMove = [this] { ++moves; }});
        slotTool = addTool({.node = child(rootNode, "missingTool"), .home = {0, 0}});
        rub = addRub({.tool = tool,
                      .layers = {{child(rootNode, "foam"), child(rootNode, "face")}},
                      .offTarget = OffTarget::silenceAndRecount,
                      .completed = [this] { said.push_back("rubbed"); }});
        setSteps({
            {child(panel, "button"), nullptr, "sounds/tab-next-button.mp3", [this] { said.push_back("button"); }},
            {child(rootNode, "face"), nullptr, nullptr, [this] { said.push_back("face"); }},
        });
        // clang-format off
        runChain({
            wait(0.5), [this] { child(rootNode, "nowhere")->setVisible(true); },
            wait(0.1), chain::fadeOut(child(rootNode, "nowhere"), 1.0),
        });
        // clang-format on
    }
};

// A scene whose next button has a sound and which changes the music as it leaves.
class MusicRoom : public SceneFrame {
public:
    static Scene* make() { return scenetest::sceneOf<MusicRoom>(); }
    const char* typeName() const override { return "MusicRoom"; }
    int left = 0;

protected:
    MusicRoom()
        : SceneFrame({.number = 0,
                      .rootFile = "Example.csb",
                      .home = {60, 580},
                      .next = {210, 580},
                      .nextSound = "sounds/selection.mp3"}) {}
    void buildScene() override {}
    void leaving() override {
        ++left;
        playbackGroundMusic("sounds/bg.mp3");
    }
};

class ToolkitTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        path = game.writable().path() + "/Room.csb";
        std::ofstream(path) << kRoomFile;
    }
    Room* startRoom() {
        room = start<Room>(Room::make(path));
        game.advance(0.6);  // the loading overlay of useCase 3 has gone
        return room;
    }
    Node* tool() { return room->tool->node(); }
    std::string path;
    Room* room = nullptr;
};

constexpr Vec2 kTool{100, 100};
constexpr Vec2 kBox{500, 100};
constexpr Vec2 kFace{300, 400};

TEST_F(ToolkitTest, AToolIsPickedOnlyWhenReadyAndFollowsItsOwnFinger) {
    startRoom();
    size_t from = game.mark();
    down(kTool);
    move({150, 300});
    up({150, 300});
    EXPECT_TRUE(effects(from).empty()) << "not ready: no pick sound";
    EXPECT_EQ(tool()->getPosition(), kTool);

    room->tool->setReady(true);
    down(kTool);
    EXPECT_EQ(effects(from), (std::vector<std::string>{"sounds/selection.mp3"}));
    EXPECT_EQ(tool()->getScale(), 1.5f) << "the held look";
    down({800, 100}, 1);  // a second finger elsewhere
    move({820, 120}, 1);
    EXPECT_EQ(tool()->getPosition(), kTool) << "another finger does not drag it";
    move({200, 300});
    EXPECT_EQ(tool()->getPosition(), Vec2(200, 300));
    up({820, 120}, 1);
    EXPECT_TRUE(room->tool->isHeld()) << "another finger's lift does not let it go";
    up({200, 300});
    EXPECT_FALSE(room->tool->isHeld());
    EXPECT_EQ(room->said, (std::vector<std::string>{"pick", "release"}));
}

TEST_F(ToolkitTest, LetGoItFliesHomeAndGlowsAgainUnlessPickedUpMeanwhile) {
    startRoom();
    room->tool->setReady(true);
    down(kTool);
    move({300, 300});
    up({300, 300});
    double released = game.now();
    size_t from = game.mark();
    EXPECT_EQ(tool()->getScale(), 1.0f) << "the rest look";
    game.frames(14);
    EXPECT_NE(tool()->getPosition(), kTool);
    game.frames(1);
    EXPECT_EQ(tool()->getPosition(), kTool) << "home after 0.5 s";
    EXPECT_NEAR(timeOf("anim", "name", "toolAni", from) - released, 0.3, 1e-6) << "glowing again 0.3 s later";

    // Picked up again on its way home: it follows the finger and does not glow.
    move({300, 300});
    down(kTool);
    move({300, 300});
    up({300, 300});
    game.frames(3);
    size_t again = game.mark();
    down(game.point("@tool"));
    for (int i = 1; i <= 12; ++i) {
        move({400.0f + i, 200});
        EXPECT_EQ(tool()->getPosition(), Vec2(400.0f + i, 200)) << i;
    }
    EXPECT_EQ(timeOf("anim", "name", "toolAni", again), -1);
    up({412, 200});
}

TEST_F(ToolkitTest, AToolLandsOnTheFirstOverlapAndTheLiftThenDoesNothing) {
    startRoom();
    room->tool->setReady(true);
    down(kTool);
    for (int i = 1; i <= 10 && room->said.size() < 2; ++i) move(kTool + (kBox - kTool) * (i / 10.0f));
    EXPECT_EQ(room->said, (std::vector<std::string>{"pick", "land"}));
    EXPECT_FALSE(room->tool->isReady());
    Vec2 landed = tool()->getPosition();
    move({700, 500});
    up({700, 500});
    game.advance(1.0);
    EXPECT_EQ(tool()->getPosition(), landed);
    EXPECT_EQ(room->said, (std::vector<std::string>{"pick", "land"}));
}

TEST_F(ToolkitTest, OnMoveCountsTheHoldingFingersMovesUpToTheLanding) {
    startRoom();
    room->tool->setReady(true);
    down(kTool);
    EXPECT_EQ(room->moves, 0) << "picking up is not a move";
    for (int i = 1; i <= 4; ++i) move({150.0f + i, 300});
    move({800, 100}, 1);  // another finger
    EXPECT_EQ(room->moves, 4);
    up({154, 300});
    move({160, 300});
    EXPECT_EQ(room->moves, 4) << "let go: its finger's moves are nobody's";
    game.advance(0.6);
    down(kTool);
    move({300, 100});
    move(kBox);  // lands
    move({700, 500});
    EXPECT_EQ(room->moves, 5) << "the landing move and what follows it are not the tool's";
    EXPECT_EQ(room->said.back(), "land");
    up({700, 500});
}

TEST_F(ToolkitTest, TheFrameRunsTheArmedRubAndALiftKeepsWhatWasReached) {
    startRoom();
    room->rub->arm();
    down(kTool);
    for (int i = 0; i < 20; ++i) move(kFace + Vec2(i % 2, 0));
    Node* foam = game.driver().findNode("foam");
    EXPECT_EQ(foam->getOpacity(), 220);
    up(kFace);
    game.advance(0.6);
    EXPECT_EQ(tool()->getPosition(), kTool);
    EXPECT_TRUE(room->tool->isReady());
    down(kTool);
    for (int i = 0; i < 21; ++i) move(kFace);
    EXPECT_EQ(foam->getOpacity(), 255);
    EXPECT_EQ(room->said.back(), "rubbed");
    EXPECT_FALSE(room->tool->isHeld());
}

TEST_F(ToolkitTest, OnlyTheArmedStepAnswersAndOnlyOnce) {
    startRoom();
    const Vec2 button = game.point("@button");
    size_t from = game.mark();
    game.tap(kFace);
    game.tap(button);
    EXPECT_TRUE(room->said.empty());
    room->arm(Room::kFace);
    game.tap(button);
    EXPECT_TRUE(room->said.empty()) << "the button is not the armed step";
    game.tap(kFace);
    game.tap(kFace);
    EXPECT_EQ(room->said, (std::vector<std::string>{"face"})) << "disarmed by its own tap";
    room->arm(Room::kButton);
    game.tap(button);
    EXPECT_EQ(room->said, (std::vector<std::string>{"face", "button"}));
    EXPECT_EQ(effects(from), (std::vector<std::string>{"sounds/tab-next-button.mp3"}));
}

TEST_F(ToolkitTest, HitsAndOverlapsAreTakenWhereTheNodesAreDrawn) {
    startRoom();
    // The panel stands at (600, 400) at half size: its button, at (100, 100)
    // inside it, is drawn around (650, 450), 40 points wide.
    Node* button = game.driver().findNode("button");
    EXPECT_TRUE(room->hit(button, {650, 450}));
    EXPECT_TRUE(room->hit(button, {669, 469}));
    EXPECT_FALSE(room->hit(button, {100, 100})) << "not at its numbers inside the panel";
    EXPECT_FALSE(room->hit(button, {680, 480}));

    room->tool->setReady(true);
    down(kTool);
    move({800, 300});  // the slot is drawn around (800, 300)
    Node* slot = game.driver().findNode("slot");
    EXPECT_TRUE(room->overlaps(tool(), slot));
    move({400, 200});
    EXPECT_FALSE(room->overlaps(tool(), slot));
    up({400, 200});
}

TEST_F(ToolkitTest, NothingInAPanelScaledToNothingIsHit) {
    startRoom();
    Node* button = game.driver().findNode("button");
    room->panel->setScale(0);
    for (Vec2 p : {Vec2(650, 450), Vec2(100, 100), Vec2(600, 400)})
        EXPECT_FALSE(room->hit(button, p)) << "at " << p.x << "," << p.y;
    room->arm(Room::kButton);
    game.tap(Vec2(100, 100));
    EXPECT_TRUE(room->said.empty()) << "the button's numbers inside the panel are not a place on the screen";
    room->panel->setScale(0.5f);
    EXPECT_TRUE(room->hit(button, {650, 450}));
}

TEST_F(ToolkitTest, ANodeTheFileLacksIsReportedOnceAndEveryCallOnItIsHarmless) {
    size_t from = game.mark();
    startRoom();
    game.advance(2.0);
    auto missing = game.events("missing", from);
    std::vector<std::string> names;
    names.reserve(missing.size());
    for (const auto& e : missing) names.push_back(e.str("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"Room/missingTool", "Room/nowhere"}));
    room->slotTool->setReady(true);
    down({0, 0});
    up({0, 0});
    EXPECT_FALSE(room->slotTool->isHeld()) << "a stand-in is never hit";
    EXPECT_EQ(game.driver().findNode("nowhere"), nullptr) << "and is not in the scene";
}

TEST_F(ToolkitTest, TheGirlsIdleCycleBreathesThenBrushesEveryEightSecondsAndAThird) {
    startRoom();
    const double start = game.now();
    size_t from = game.mark();
    room->idle();
    game.advance(18.0);
    std::vector<std::pair<double, std::string>> seen;
    for (const auto& e : game.events("anim", from))
        seen.emplace_back(std::round((e.t - start) * 1000) / 1000, e.str("name"));
    const std::vector<std::pair<double, std::string>> expected = {
        {1.0, "BreatAni"}, {3.3, "BrushAni"}, {9.3, "BreatAni"}, {11.6, "BrushAni"}, {17.6, "BreatAni"}};
    EXPECT_EQ(seen, expected) << game.describe({"anim"}, from);
}

TEST_F(ToolkitTest, TheCouplesIdleCycleRunsAtHalfSpeedEveryEighteenSecondsAndAHalf) {
    startRoom();
    const double start = game.now();
    size_t from = game.mark();
    room->idleAsCouple();
    game.advance(19.0);
    std::vector<std::pair<double, std::string>> seen;
    for (const auto& e : game.events("anim", from))
        seen.emplace_back(std::round((e.t - start) * 1000) / 1000, e.str("name"));
    const std::vector<std::pair<double, std::string>> expected = {
        {0.5, "BreathAni"}, {2.8, "CommonAni"}, {7.8, "BothAni"}, {18.3, "BreathAni"}};
    EXPECT_EQ(seen, expected) << game.describe({"anim"}, from);
    EXPECT_EQ(room->rootSpeed(), 0.5f);
}

TEST_F(ToolkitTest, ExplosionsAndBurstsAreInTheTrace) {
    startRoom();
    size_t from = game.mark();
    room->getExplosion()->resetSystem();
    down({700, 200});
    up({700, 200});
    std::vector<std::string> seen;
    for (const auto& e : game.events("particles", from))
        seen.push_back(e.str("node") + " " + e.str("file") + " " + e.str("x") + "," + e.str("y"));
    EXPECT_EQ(seen, (std::vector<std::string>{"explosion particles/explosion.plist 480,320",
                                              "tinyBurst particles/tinyExp.plist 700,200"}));
}

TEST_F(ToolkitTest, LeavingThroughThePopupWhileTheLoadingOverlayIsUpClearsIt) {
    auto& store = SettingsStore::instance();
    store.setInt("useCase", 7);  // outside 1..3: the loading overlay stays up
    store.setBool("scaleY", true);
    store.setInt("adData", 50);
    room = start<Room>(Room::make(path));
    game.advance(1.0);
    ASSERT_TRUE(store.getBool("isOnLoading"));
    room->finishStep();
    game.advance(0.5);
    size_t tapped = game.mark();
    game.tap("@bg/home");
    game.until("entered", {{"name", "GamePlaySceneSelection"}}, 2);
    EXPECT_FALSE(store.getBool("isOnLoading", true));
    std::string lastBanner;
    for (const auto& e : game.events("bridge_out", tapped)) {
        const std::string json = e.str("json");
        if (json.find("\"showAd\"") != std::string::npos) lastBanner = "showAd";
        if (json.find("\"hideAd\"") != std::string::npos) lastBanner = "hideAd";
    }
    EXPECT_EQ(lastBanner, "showAd") << game.describe({"bridge_out", "setting"}, tapped);
}

// ---------------------------------------------------------------- photos

class PhotoTest : public ToolkitTest {
protected:
    Node* node(const std::string& name) { return game.driver().findNode(name); }
    Node* frame() { return node("photoFrame"); }
    // The camera button pressed: the photo is taken in this frame, finished in the next.
    void pressCamera() {
        down(game.point("@camera"));
        up(game.point("@camera"));
    }
    std::vector<std::string> sent(size_t from) const {
        std::vector<std::string> out;
        for (const auto& e : game.events("bridge_out", from)) out.push_back(e.str("json"));
        return out;
    }
    static bool has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static constexpr const char* kSaved = R"({"calling_method_name":"savePhoto"})";
};

TEST_F(PhotoTest, APhotoLeavesOutWhatItHidesShowsTheFrameAndBringsEverythingBack) {
    startRoom();
    room->photoRow = {.hide = {tool(), room->panel}, .toGallery = true};
    room->setAnchorPoint({0, 0});
    room->setScaleY(0.9f);  // squeezed by a banner layout
    size_t from = game.mark();
    down(game.point("@camera"));
    EXPECT_EQ(room->getScaleY(), 1.0f) << "the photo is of the whole screen";
    EXPECT_FALSE(tool()->isVisible());
    EXPECT_FALSE(room->panel->isVisible());
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_TRUE(room->photo.isTaking());
    // The lift and a tap on home arrive before the capture is done: the screen takes neither.
    game.driver().up(0, game.point("@camera"));
    game.driver().down(1, game.point("@home"));
    game.frames(1);
    EXPECT_FALSE(room->isLeaving()) << "no input while the photo is taken";
    EXPECT_EQ(room->said, (std::vector<std::string>{"photo", "photo taken"}));
    EXPECT_TRUE(tool()->isVisible());
    EXPECT_TRUE(room->panel->isVisible());
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_EQ(room->getScaleY(), 0.9f) << "squeezed again";
    EXPECT_TRUE(has(sent(from), kSaved)) << game.describe({"bridge_out"}, from);
    EXPECT_EQ(effects(from), (std::vector<std::string>{"sounds/camera.mp3"}));
    auto captured = game.events("capture", from);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].str("file"), "GalleryImageName.png");
    EXPECT_TRUE(captured[0].get("ok")->asBool());

    Image shot;
    std::string error;
    ASSERT_TRUE(decodePngFile(game.writable().path() + "/GalleryImageName.png", shot, error)) << error;
    // The green of a design point (the room has no background: black where nothing is drawn).
    auto green = [&shot](Vec2 design) {  // rows run top down
        return shot.pixels[(static_cast<size_t>(640 - design.y) * shot.width + static_cast<size_t>(design.x)) * 4 + 1];
    };
    EXPECT_EQ(green(kTool), 0) << "the tool is left out";
    EXPECT_NE(green(kFace), 0) << "the face is in";
    EXPECT_NE(green({10, 320}), 0) << "the frame's band";
    EXPECT_NE(green({480, 635}), 0) << "at the very top too";

    game.driver().up(1, game.point("@home"));
    game.frames(1);
    game.tap("@home");
    EXPECT_TRUE(room->isLeaving()) << "the screen answers again";
}

TEST_F(PhotoTest, APhotoThatLeavesKeepsItsLookAndOneAtATimeIsTaken) {
    startRoom();
    room->photoRow = {.hide = {tool()}, .keepLookWhenTaken = true};
    size_t from = game.mark();
    down(game.point("@camera"));
    EXPECT_FALSE(room->photo.take(room, {}));
    up(game.point("@camera"));
    EXPECT_EQ(room->said, (std::vector<std::string>{"photo", "photo taken"}));
    EXPECT_FALSE(tool()->isVisible()) << "as photographed";
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_FALSE(has(sent(from), kSaved)) << "not for the gallery";
    EXPECT_EQ(game.events("capture", from).size(), 1u);
}

TEST_F(PhotoTest, AFailedPhotoBringsEverythingBackAndIsHandedToNobody) {
    startRoom();
    // Something in the way of the file being written.
    bvtest::blockCaptureAt(game.writable().path() + "/GalleryImageName.png");
    room->photoRow = {.hide = {tool(), room->panel}, .toGallery = true, .keepLookWhenTaken = true};
    room->setScaleY(0.9f);
    size_t from = game.mark();
    pressCamera();
    EXPECT_EQ(room->getScaleY(), 0.9f);
    EXPECT_EQ(room->said, (std::vector<std::string>{"photo", "photo failed"}));
    auto captured = game.events("capture", from);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_FALSE(captured[0].get("ok")->asBool());
    EXPECT_TRUE(tool()->isVisible());
    EXPECT_TRUE(room->panel->isVisible());
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_FALSE(has(sent(from), kSaved));
    bool logged = false;
    for (const auto& e : game.events("log", from)) logged = logged || e.str("text").rfind("photo not taken", 0) == 0;
    EXPECT_TRUE(logged) << game.describe({"log"}, from);
    game.tap("@home");
    EXPECT_TRUE(room->isLeaving()) << "the screen answers again";
}

// The order of what a leaving scene does, as "effects_stop", "effect FILE", "music FILE", "scene NAME".
std::vector<std::string> leavingOrder(const bvtest::GameHarness& game, size_t from) {
    std::vector<std::string> seen;
    for (size_t i = from; i < game.all().size(); ++i) {
        const auto& e = game.all()[i];
        if (e.ev == "effects_stop") seen.push_back(e.ev);
        if (e.ev == "effect" && e.str("file").rfind("sounds/expressions/", 0) != 0)
            seen.push_back("effect " + e.str("file"));
        if (e.ev == "music" || e.ev == "scene") seen.push_back(e.ev + " " + e.str("file") + e.str("name"));
    }
    return seen;
}

TEST_F(ToolkitTest, TheNextSoundFollowsTheStopAndTheLeavingHookRunsBeforeTheNextScreenIsBuilt) {
    auto* next = start<MusicRoom>(MusicRoom::make());
    game.advance(0.6);
    size_t from = game.mark();
    game.tap(Vec2{210, 580});
    EXPECT_EQ(leavingOrder(game, from),
              (std::vector<std::string>{"effects_stop", "effect sounds/selection.mp3", "music sounds/bg.mp3",
                                        "scene GamePlayScenceDateAsking"}));
    EXPECT_EQ(next->left, 1);

    game.until("entered", {{"name", "GamePlayScenceDateAsking"}});
    auto* home = start<MusicRoom>(MusicRoom::make());
    game.advance(0.6);
    from = game.mark();
    game.tap(Vec2{60, 580});
    game.tap(Vec2{60, 580});
    EXPECT_EQ(leavingOrder(game, from),
              (std::vector<std::string>{"effects_stop", "effect sounds/selection.mp3", "music sounds/bg.mp3",
                                        "scene GamePlaySceneSelection"}));
    EXPECT_EQ(home->left, 1) << "once";
}

}  // namespace
