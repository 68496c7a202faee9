#include "game/scenes/scene_frame.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/events.h"
#include "engine/render/texture.h"
#include "engine/scene/particles.h"
#include "engine/scene/physics.h"
#include "engine/scene/sprite.h"
#include "engine/stage.h"
#include "engine/storage/settings_store.h"
#include "engine/timeline/scene_file.h"
#include "engine/timeline/timeline.h"
#include "game/ads/exit_menu.h"
#include "game/scenes/scene_table.h"
#include "game/shell/level_up.h"
#include "game/shell/scene_selection.h"

using namespace engine;

namespace {
// Z-orders of the frame (higher is drawn on top).
constexpr int kRootZ = 0;
constexpr int kButtonZ = 1;
constexpr int kHintZ = 3;
constexpr int kExplosionZ = 5;
constexpr int kBurstZ = 6;
constexpr int kBookZ = 10;
constexpr int kTopZ = 20;  // photo frame, black band, level-complete popup
constexpr int kExitOverlayZ = 100;

constexpr float kEdgeBorder = 3;
constexpr float kHintBob = 0.3f;
constexpr int kExpressionSounds = 5;
constexpr const char* kBookFile = "Book.csb";

// The node name of a button: its image without ".png" ("home", "next", "skip", "camera").
std::string buttonName(const std::string& image) {
    size_t dot = image.rfind('.');
    return dot == std::string::npos ? image : image.substr(0, dot);
}
}  // namespace

SceneFrame::SceneFrame(const SceneFrameValues& values) : values_(values) {}

bool SceneFrame::init(PhysicsWorld* world) {
    if (!Layer::init()) return false;
    TextureCache::instance().removeAllTextures();
    setPhyWorld(world);
    registerListeners();
    loadRoot();
    buildScene();
    if (values_.book == BookPlace::afterSceneNodes) loadBook();
    playEffect("sounds/expressions/" + std::to_string(lrand48() % kExpressionSounds) + ".mp3");
    addHintHand();
    LoadButton();
    addBlackBand();
    return true;
}

void SceneFrame::setPhyWorld(PhysicsWorld* world) {
    phyWorld = world;
    Size visible = Stage::instance().getVisibleSize();
    Node* edge = Node::create();
    edge->setName("edgeBox");
    edge->setPosition(visible.width / 2, visible.height / 2);
    edge->setPhysicsBody(PhysicsBody::createEdgeBox(visible, kEdgeBorder));
    addChild(edge);
}

void SceneFrame::registerListeners() {
    auto& dispatcher = EventDispatcher::instance();

    auto* contact = EventListenerPhysicsContact::create();
    contact->onContactBegin = [this](PhysicsContact& c) { return onContactBegin(c); };
    contact->onContactPostSolve = [this](PhysicsContact& c) { onContactPostSolve(c); };
    contact->onContactPreSolve = [this](PhysicsContact& c) { return onContactPreSolve(c); };
    dispatcher.addEventListenerWithSceneGraphPriority(contact, this);

    auto* tilt = EventListenerAcceleration::create([this](Acceleration* a, Event* e) { onAcceleration(a, e); });
    dispatcher.addEventListenerWithSceneGraphPriority(tilt, this);

    auto* touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touch->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher.addEventListenerWithSceneGraphPriority(touch, this);
}

void SceneFrame::loadRoot() {
    rootNode = SceneFile::load(values_.rootFile);
    if (!rootNode) return;  // reported by the loader; the scene carries on without it
    rootNode->setPosition(480, 320);
    rootNode->setAnchorPoint({0.5f, 0.5f});
    addChild(rootNode, kRootZ);
    root = attach(rootNode, values_.rootFile);
}

void SceneFrame::loadBook() {
    bookNode = SceneFile::load(kBookFile);
    if (!bookNode) return;
    bookNode->setPosition(0, 0);
    bookNode->setAnchorPoint({0, 0});
    addChild(bookNode, kBookZ);
    book = attach(bookNode, kBookFile);
    bookPage = dynamic_cast<Sprite*>(child(bookNode, "book"));
    if (bookPage && values_.book == BookPlace::inLoadButton)
        changeTexture(bookPage, "TickBook/" + std::to_string(values_.number) + ".png");
}

void SceneFrame::addHintHand() {
    hintHand = Sprite::create(values_.hint.image);
    hintHand->setName("hintHand");
    hintHand->setPosition(values_.hint.at);
    hintHand->setVisible(false);
    addChild(hintHand, kHintZ);
    shakeNodeEase(hintHand, values_.hint.shake.x, values_.hint.shake.y, kHintBob);
}

void SceneFrame::LoadButton() {
    if (values_.book == BookPlace::inLoadButton) loadBook();

    auto addButton = [this](const ButtonPlace& place, const std::string& image) -> Sprite* {
        if (!place.present) return nullptr;
        Sprite* button = Sprite::create(image);
        button->setName(buttonName(image));
        button->setPosition(place.at);
        addChild(button, kButtonZ);
        return button;
    };
    nextButton = addButton(values_.next, "next.png");
    homeButton = addButton(values_.home, values_.homeImage);
    cameraButton = addButton(values_.camera, "camera.png");
    if (values_.sound.present) addSoundButton(values_.sound.at, this);

    auto addParticles = [this](const char* file, Vec2 at, int z, const char* name) {
        Particles* p = Particles::create(file);
        p->setName(name);
        p->setPosition(at);
        addChild(p, z);
        p->stopSystem();
        return p;
    };
    explosionFx = addParticles("particles/explosion.plist", {480, 320}, kExplosionZ, "explosion");
    tinyBurst = addParticles("particles/tinyExp.plist", {480, 320}, kBurstZ, "tinyBurst");
    dressBurst = addParticles("particles/dressExp.plist", {510, 50}, kBurstZ, "dressBurst");

    photoFrame = Sprite::create("frame.png");
    photoFrame->setName("photoFrame");
    photoFrame->setAnchorPoint({0, 0});
    photoFrame->setPosition(0, 0);
    photoFrame->setVisible(false);
    addChild(photoFrame, kTopZ);

    loadInterAd(this, nullptr);
}

void SceneFrame::addBlackBand() {
    Sprite* band = Sprite::create("black.png");
    band->setName("blackBand");
    band->setAnchorPoint({0, 0});
    band->setScale(9.8f, 10.0f);
    band->setPosition(0, 640);
    addChild(band, kTopZ);
}

// ---------------------------------------------------------------- stage hooks

void SceneFrame::onEnter() {
    // The overlay owns the back key; built once even if the scene entered again.
    if (!exitOverlay) {
        exitOverlay = exitMenu::createExitMenu(nullptr, this);
        if (exitOverlay) addChild(exitOverlay, kExitOverlayZ);
    }
    loadAd::onEnter();
}

void SceneFrame::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    intro();
}

// ---------------------------------------------------------------- touches

bool SceneFrame::onTouchBegan(Touch* touch, Event*) {
    if (!isSceneTouchEnable()) return false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    for (const Eye& eye : eyes_) iMover(eye.reach, eye.pupil, eye.rest, p);
    if (!leaving_ && hit(homeButton, p)) homeTapped();
    if (!leaving_ && hit(nextButton, p)) nextTapped();
    if (!leaving_ && hit(cameraButton, p)) cameraTapped();
    if (tinyBurst) {
        tinyBurst->setPosition(p);
        tinyBurst->resetSystem();
    }
    // A scene that is leaving starts no step of its own.
    if (leaving_) return true;
    return touchBegan(p);
}

void SceneFrame::onTouchMoved(Touch* touch, Event*) {
    Vec2 p = convertToNodeSpace(touch->getLocation());
    followFinger(p);
    touchMoved(p);
}

void SceneFrame::onTouchEnded(Touch* touch, Event*) {
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (tinyBurst) tinyBurst->stopSystem();
    for (const Eye& eye : eyes_) eye.pupil->setPosition(eye.rest);
    touchEnded(p);
}

void SceneFrame::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

void SceneFrame::followFinger(Vec2 p) {
    for (const Eye& eye : eyes_) iMover(eye.reach, eye.pupil, eye.rest, p);
    if (tinyBurst) tinyBurst->setPosition(p);
}

// ---------------------------------------------------------------- buttons

void SceneFrame::homeTapped() {
    disableSceneTouch();
    stopAllActions();
    stopAllEffect();
    playEffect("sounds/selection.mp3");
    leaveTo(&GamePlaySceneSelection::createScene);
}

void SceneFrame::nextTapped() {
    // Leaving for a scene that is not there would strand the player on a dead screen.
    const unsigned next = static_cast<unsigned>(values_.number + 1);
    if (!isNumberedSceneBuilt(next)) return;
    stopAllEffect();
    disableSceneTouch();
    leaveTo(numberedSceneFactory(next));
}

void SceneFrame::cameraTapped() {
    stopAllEffect();
    forwardButtonTapped();
}

void SceneFrame::leaveTo(SceneFactory make) {
    if (!make) return;
    leaving_ = true;
    // Listeners go before the next scene is built, so that its own stay.
    EventDispatcher::instance().removeAllEventListeners();
    // A loading overlay still up goes with this scene; the next screen, built
    // below, must not read "isOnLoading" as true and keep the banner hidden.
    if (isOverlayShown()) engine::SettingsStore::instance().setBool("isOnLoading", false);
    runWithInterScene(make());
}

// ---------------------------------------------------------------- script helpers

Action* SceneFrame::runChain(std::initializer_list<chain::Step> steps) { return chain::run(this, steps); }

Action* SceneFrame::runChainOn(Node* node, std::initializer_list<chain::Step> steps) { return chain::run(node, steps); }

Action* SceneFrame::runForever(Node* node, std::initializer_list<chain::Step> steps) {
    return chain::runForever(node, steps);
}

Node* SceneFrame::child(Node* parent, const std::string& path) {
    if (!parent) return nullptr;  // its own absence is reported already
    Node* n = parent->getChildByPath(path);
    if (!n) reportMissing("node", parent->getName() + "/" + path);
    return n;
}

Anim SceneFrame::attach(Node* node, const std::string& file) {
    if (!node) return {};
    Timeline* t = Timeline::create(file);
    if (!t) return {};
    node->runAction(t);
    t->gotoFrameAndPause(0);
    return Anim(t);
}

void SceneFrame::followEye(Node* pupil, float reach) {
    if (pupil) eyes_.push_back({pupil, pupil->getPosition(), reach});
}

void SceneFrame::explosion() {
    if (explosionFx) explosionFx->resetSystem();
}

void SceneFrame::showHint() {
    if (hintHand) hintHand->setVisible(true);
}

void SceneFrame::hideHint() {
    if (hintHand) hintHand->setVisible(false);
}

bool SceneFrame::hit(const Node* node, Vec2 p) { return node && node->getBoundingBox().containsPoint(p); }

bool SceneFrame::hitInside(Node* parent, Node* node, Vec2 p) {
    return parent && node && getChildRect(parent, node).containsPoint(p);
}

bool SceneFrame::overlaps(const Node* a, const Node* b) {
    return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

void SceneFrame::tickStep() {
    book.play("TickAni");
    playEffect("sounds/tick-sound.mp3", true);
}

void SceneFrame::finishStep() {
    stopAllEffect();
    if (homeButton) homeButton->setScale(0);
    if (nextButton) nextButton->setScale(0);
    if (LevelUp* popup = LevelUp::createLevelUp(nullptr, this, values_.number)) {
        addChild(popup, kTopZ);
        popup->showLevel();
    }
}
