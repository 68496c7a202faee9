#pragma once
// SceneFrame: the skeleton shared by the story intro and the ten mini-games.
//
// A scene gives only what is its own: a table of frame values (root file,
// button places, book, hint hand, number) and its script: buildScene() for its
// nodes and state, intro() for when it has entered, and touchBegan / touchMoved
// / touchEnded for its own tests. The frame does everything else: the factories
// and the order of construction, the button row, the progress book, the three
// particle effects, the hint hand, the photo frame, the black band, the exit
// overlay, the touch preambles (lock, eye follow, home, next, camera, tiny
// burst), the physics and acceleration stubs, and the tick and finish steps
// that hand over to the level-complete popup.
//
// A scene, in outline (see date_asking.cpp for a whole one):
//
//     const SceneFrameValues kFrame{.number = 2, .rootFile = "Spa.csb", .home = {60, 580}, ...};
//     GamePlayScenceSpa::GamePlayScenceSpa() : SceneFrame(kFrame) {}
//     void GamePlayScenceSpa::buildScene() { girl = attach(child(rootNode, "Girl"), "Girl1.csb"); ... }
//     void GamePlayScenceSpa::intro() { playEffect("sounds/SpaStar.mp3"); runChain({wait(1.0), [this] { ... }}); }
//     bool GamePlayScenceSpa::touchBegan(Vec2 p) { ...the Part's tests in its order...; return true; }
//
// and its last chain ends with `tickStep()` and, after the Part's delay, `finishStep()`.
// Chains are kept one row a line, wait and step side by side, between
// `// clang-format off` and `// clang-format on`, so that they read like the Part's tables.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/scene/scene.h"
#include "game/ads/load_ad.h"
#include "game/scenes/anim.h"
#include "game/scenes/chain.h"
#include "game/scenes/scene_table.h"

namespace engine {
class Action;
class Event;
class Particles;
class PhysicsContact;
class PhysicsWorld;
class Sprite;
class Touch;
struct Acceleration;
}  // namespace engine

class exitMenu;

// Where a frame button stands (design units), or absent: {} is "none".
struct ButtonPlace {
    bool present = false;
    engine::Vec2 at;
    constexpr ButtonPlace() = default;
    constexpr ButtonPlace(float x, float y) : present(true), at(x, y) {}
};

// Where the progress book "Book.csb" is built, if at all.
enum class BookPlace {
    none,             // the story, scenes 4 and 10
    inLoadButton,     // first thing of LoadButton, its page showing "TickBook/<number>.png"
    afterSceneNodes,  // right after buildScene, keeping the page stored in the file (scene 1)
};

// The hint hand: image, place, and the bob it keeps for the scene's life
// (shakeNodeEase(hand, shake.x, shake.y, 0.3)). Created hidden.
struct HintValues {
    const char* image = "hand-XS.png";
    engine::Vec2 at{627, 315};
    engine::Vec2 shake{0, 5};
};

// One scene's frame values, written by each scene as a designated-initializer table.
struct SceneFrameValues {
    int number = 0;             // 1..10: LevelUp's number; the next button opens number + 1; 0 the story
    const char* rootFile = "";  // scene file of the root node (and its timeline)
    ButtonPlace home, sound, next, camera;
    const char* homeImage = "home.png";  // the story puts its skip button "skip.png" in the home place
    BookPlace book = BookPlace::none;
    HintValues hint;
};

class SceneFrame : public loadAd {
public:
    // A new engine scene with a physics world holding one T, or the empty scene if T's init fails.
    template <class T>
    static engine::Scene* createSceneOf() {
        engine::Scene* scene = engine::Scene::createWithPhysics();
        if (T* layer = T::create(scene->getPhysicsWorld())) scene->addChild(layer);
        return scene;
    }
    // Builds the scene in the common order; false only if the engine layer cannot be set up.
    virtual bool init(engine::PhysicsWorld* world);
    using loadAd::init;
    // Stores world (not owned) and adds the edge box of the visible area (border 3).
    void setPhyWorld(engine::PhysicsWorld* world);
    // Book, button row, sound switch, particles, photo frame, then the interstitial overlay.
    void LoadButton();

    // Engine hooks. Scenes do not override these: they override the script hooks below.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    // Exactly as an ended touch.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    // The accelerometer carries no game behaviour.
    void onAcceleration(engine::Acceleration* acceleration, engine::Event* event) {}
    // The physics world carries no game behaviour: contacts are refused.
    bool onContactBegin(engine::PhysicsContact& contact) { return false; }
    bool onContactPreSolve(engine::PhysicsContact& contact) { return false; }
    void onContactPostSolve(engine::PhysicsContact& contact) {}

    // For tests and tools: the values and the frame's nodes (null where the scene has none).
    const SceneFrameValues& frameValues() const { return values_; }
    engine::PhysicsWorld* getPhyWorld() const { return phyWorld; }
    exitMenu* getExitOverlay() const { return exitOverlay; }
    engine::Sprite* getHomeButton() const { return homeButton; }
    engine::Sprite* getNextButton() const { return nextButton; }
    engine::Sprite* getCameraButton() const { return cameraButton; }
    engine::Sprite* getHintHand() const { return hintHand; }
    engine::Node* getRootNode() const { return rootNode; }
    engine::Node* getBookNode() const { return bookNode; }
    engine::Particles* getTinyBurst() const { return tinyBurst; }
    engine::Particles* getExplosion() const { return explosionFx; }
    // Whether a home, next or skip tap has started leaving (the scene reacts to nothing more).
    bool isLeaving() const { return leaving_; }

protected:
    explicit SceneFrame(const SceneFrameValues& values);

    // ---- the scene's own part ----
    // Its named nodes, their timelines and its state; the root is loaded already.
    virtual void buildScene() = 0;
    // Its intro, when the entry transition has finished.
    virtual void intro() {}
    // Its tests of an accepted touch, after the preamble (p in layer coordinates).
    // Returning false leaves the touch unclaimed (no moves or end follow).
    virtual bool touchBegan(engine::Vec2 p) { return true; }
    virtual void touchMoved(engine::Vec2 p) {}
    // Also for a cancelled touch.
    virtual void touchEnded(engine::Vec2 p) {}
    // The buttons. Defaults: home goes to the scene selection with "sounds/selection.mp3";
    // next goes silently to scene number + 1; camera stops effects and calls forwardButtonTapped.
    virtual void homeTapped();
    virtual void nextTapped();
    virtual void cameraTapped();
    // Takes the photo (the camera scenes).
    virtual void forwardButtonTapped() {}

    // ---- what the frame gives the scripts ----
    static chain::Step wait(double seconds) { return chain::wait(seconds); }
    // Runs the rows once on this layer (they end when the layer stops its actions or goes).
    engine::Action* runChain(std::initializer_list<chain::Step> steps);
    // Runs the rows once, or forever, on node.
    engine::Action* runChainOn(engine::Node* node, std::initializer_list<chain::Step> steps);
    engine::Action* runForever(engine::Node* node, std::initializer_list<chain::Step> steps);
    // prefix followed by the decimal k ("item" + 3 is "item3").
    static std::string numbered(const std::string& prefix, int k) { return prefix + std::to_string(k); }
    // A descendant by slash path; a missing one is reported (`missing` node) and gives null.
    engine::Node* child(engine::Node* parent, const std::string& path);
    // file's timeline run on node and paused at frame 0 (empty if node or file is missing).
    Anim attach(engine::Node* node, const std::string& file);
    // A pupil that follows the finger with that reach; its rest place is its position now.
    void followEye(engine::Node* pupil, float reach = 3);
    // Restarts the explosion effect at its place.
    void explosion();
    void showHint();
    void hideHint();
    // Hit tests: node's bounding box (parent space) contains p; the getChildRect of
    // child inside parent contains p; the two nodes' bounding boxes overlap.
    static bool hit(const engine::Node* node, engine::Vec2 p);
    bool hitInside(engine::Node* parent, engine::Node* child, engine::Vec2 p);
    static bool overlaps(const engine::Node* a, const engine::Node* b);
    // The tick step: the book's "TickAni" and the looping "sounds/tick-sound.mp3".
    // A scene's closing sound and explosion go before the call.
    void tickStep();
    // The finish step: effects stopped, home and next shrunk to nothing, and the
    // level-complete popup for this scene's number at z-order 20.
    void finishStep();
    // Leaves for the scene make builds: every event listener is removed first (the
    // new scene's own are made after), then a 0.5 s fade. A null factory does nothing.
    void leaveTo(SceneFactory make);

    // Members every scene shares, in this order (non-owning: the scene graph owns the nodes).
    engine::PhysicsWorld* phyWorld = nullptr;
    exitMenu* exitOverlay = nullptr;
    engine::Sprite* homeButton = nullptr;  // the story's skip button
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* cameraButton = nullptr;
    engine::Sprite* hintHand = nullptr;
    engine::Node* rootNode = nullptr;
    Anim root;
    engine::Sprite* photoFrame = nullptr;
    engine::Node* bookNode = nullptr;
    engine::Sprite* bookPage = nullptr;  // the book's child "book"
    Anim book;
    engine::Particles* explosionFx = nullptr;
    engine::Particles* tinyBurst = nullptr;
    engine::Particles* dressBurst = nullptr;

private:
    struct Eye {
        engine::Node* pupil;
        engine::Vec2 rest;
        float reach;
    };
    void loadRoot();
    void loadBook();
    void addHintHand();
    void addBlackBand();
    void registerListeners();
    void followFinger(engine::Vec2 p);

    SceneFrameValues values_;
    std::vector<Eye> eyes_;
    bool leaving_ = false;
};
