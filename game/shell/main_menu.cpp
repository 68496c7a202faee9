#include "game/shell/main_menu.h"

#include <cstdlib>
#include <string>

#include "engine/action/action.h"
#include "engine/action/basic_actions.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/texture.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "engine/stage.h"
#include "engine/storage/settings_store.h"
#include "engine/timeline/scene_file.h"
#include "engine/timeline/timeline.h"
#include "game/ads/main_ad.h"
#include "game/ads/ndk_helper.h"
#include "game/shell/scene_table.h"
#include "game/shell/scene_selection.h"

using namespace engine;

namespace {
constexpr const char* kMenuFile = "MainMenu.csb";
constexpr const char* kStoreSearch = "market://search?q=pub:Fernlight";
constexpr const char* kPupilPaths[3] = {"Girl1/Main/faceBone/lenBone/len", "Girl1/Main_0/faceBone/lenBone/len",
                                        "Girl2/Main/faceBone/lenBone/len"};
// How far each pupil may travel from rest, in the order of kPupilPaths.
constexpr float kPupilReach[3] = {3.0f, 3.0f, 5.0f};
constexpr int kExpressionCount = 5;
constexpr float kGirlTimeSpeed = 0.5f;

// Stops every action of node and of everything below it, as leaving a screen
// must: no loop of the old menu (the drum beat above all) may start again
// during the fade.
void stopTree(Node* node) {
    node->stopAllActions();
    for (Node* child : node->getChildren()) stopTree(child);
}

Timeline* attachTimeline(Node* node, const std::string& file) {
    if (!node) return nullptr;
    Timeline* timeline = Timeline::create(file);
    if (timeline) node->runAction(timeline);
    return timeline;
}

Node* findChild(Node* parent, const std::string& name) {
    Node* child = parent ? parent->getChildByName(name) : nullptr;
    if (parent && !child) reportMissing("node", std::string(kMenuFile) + ":" + name);
    return child;
}
}  // namespace

Scene* MainMenu::createScene() {
    Scene* scene = Scene::createWithPhysics();
    if (MainMenu* layer = MainMenu::create()) scene->addChild(layer);
    return scene;
}

MainMenu* MainMenu::create() { return createAutoreleased<MainMenu>(); }

bool MainMenu::init() {
    if (!Layer::init()) return false;
    TextureCache::instance().removeAllTextures();
    SettingsStore::instance().setBool("bannerAllowed", true);

    Size visible = Stage::instance().getVisibleSize();
    Size box(visible.width, visible.height + 200);
    Node* edge = Node::create();
    edge->setPhysicsBody(PhysicsBody::createEdgeBox(box, 3.0f));
    edge->setPosition(box.width / 2, box.height / 2);
    addChild(edge);

    // The menu ignores tilting; the handler only keeps the listener bound to the screen.
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(
        EventListenerAcceleration::create([](Acceleration*, Event*) {}), this);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, this);

    root = SceneFile::load(kMenuFile);
    if (root) {
        root->setPosition(480, 320);
        root->setAnchorPoint({0.5f, 0.5f});
        addChild(root, 0);
        mainTimeline = attachTimeline(root, kMenuFile);
        if (mainTimeline) mainTimeline->gotoFrameAndPause(0);
    }

    moreFun = findChild(root, "moreFun");
    moreFunTimeline = attachTimeline(moreFun, "MoreFun.csb");
    if (moreFunTimeline) moreFunTimeline->play("MoreFunAni", true);
    title = findChild(root, "Title");
    titleTimeline = attachTimeline(title, "MainTitle.csb");
    play = findChild(root, "Play");
    playTimeline = attachTimeline(play, "MainPlay.csb");

    girl1 = findChild(root, "Girl" + std::to_string(1));
    girl2 = findChild(root, "Girl" + std::to_string(2));
    girl1Timeline = attachTimeline(girl1, "BoyGirlMain.csb");
    if (girl1Timeline) girl1Timeline->gotoFrameAndPause(0);
    girl2Timeline = attachTimeline(girl2, "Girl2.csb");
    if (girl2Timeline) girl2Timeline->gotoFrameAndPause(0);

    for (int i = 0; i < 3; ++i) {
        pupils[i] = root ? root->getChildByPath(kPupilPaths[i]) : nullptr;
        if (pupils[i])
            pupilRest[i] = pupils[i]->getPosition();
        else if (root)
            reportMissing("node", std::string(kMenuFile) + ":" + kPupilPaths[i]);
    }

    long n = lrand48() % kExpressionCount;
    playEffect("sounds/expressions/" + std::to_string(n) + ".mp3");

    tinyParticles = Particles::create("particles/tinyExp.plist");
    tinyParticles->setPosition(480, 320);
    addChild(tinyParticles, 6);
    tinyParticles->stopSystem();
    starsParticles = Particles::create("particles/starsExplosion.plist");
    starsParticles->setPosition(182, 526);
    addChild(starsParticles, 6);
    starsParticles->stopSystem();
    return true;
}

void MainMenu::onEnter() {
    playbackGroundMusic("sounds/bg.mp3");
    addSoundButton(750, 60, this);
    // A black band above the design area, seen when the layer is squeezed for a banner.
    Sprite* band = Sprite::create("black.png");
    band->setAnchorPoint({0, 0});
    band->setScale(9.8f, 10.0f);
    band->setPosition(0, 640);
    addChild(band, 20);
    SettingsStore& settings = SettingsStore::instance();
    settings.setBool("bannerAllowed", true);
    mainAd* overlay = mainAd::createmainAd(nullptr, this);
    settings.setBool("isAdShowing", false);
    settings.setBool("isOnMain", true);
    // No banner over the menu.
    SendMessageWithParams("hideAd", nullptr);
    setScaleY(1.0f);
    if (overlay) addChild(overlay, 30);
    loadAd::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect("sounds/welcome.mp3");
    if (mainTimeline) mainTimeline->play("MainAni", true);
    if (playTimeline) playTimeline->play("PlayAni", true);
    runAction(Sequence::create({DelayTime::create(0.5), CallFunc::create([this] {
                                    if (titleTimeline) titleTimeline->play("textComing", false);
                                }),
                                DelayTime::create(3.2), CallFunc::create([this] {
                                    if (titleTimeline) titleTimeline->play("textAni", true);
                                })}));
    if (girl1) {
        if (girl1Timeline) girl1Timeline->setTimeSpeed(kGirlTimeSpeed);
        auto girl1Play = [this](const char* name) {
            return CallFunc::create([this, name] {
                if (girl1Timeline) girl1Timeline->play(name, false);
            });
        };
        girl1->runAction(RepeatForever::create(Sequence::create(
            {DelayTime::create(0.5), girl1Play("BreathAni"), DelayTime::create(2.3), girl1Play("CommonAni"),
             DelayTime::create(5.0), girl1Play("BothAni"), DelayTime::create(10.0)})));
    }
    if (girl2) {
        if (girl2Timeline) girl2Timeline->setTimeSpeed(kGirlTimeSpeed);
        auto girl2Play = [this](const char* name) {
            return CallFunc::create([this, name] {
                if (girl2Timeline) girl2Timeline->play(name, false);
            });
        };
        girl2->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(1.0), girl2Play("BreatAni"), DelayTime::create(2.3),
                              girl2Play("HeadAni"), DelayTime::create(4.2), CallFunc::create([this] {
                                  playEffect("sounds/girlbeaten.mp3", true);
                                  if (girl2Timeline) girl2Timeline->play("DrumBeat", false);
                              }),
                              DelayTime::create(5.0), CallFunc::create([this] { stopAllEffect(); })})));
    }
}

void MainMenu::movePupils(Vec2 target) {
    // Girl1's girl, Girl2, then Girl1's boy.
    for (int i : {0, 2, 1})
        if (pupils[i]) iMover(kPupilReach[i], pupils[i], pupilRest[i], target);
}

void MainMenu::restPupils() {
    for (int i = 0; i < 3; ++i)
        if (pupils[i]) pupils[i]->setPosition(pupilRest[i]);
}

bool MainMenu::onTouchBegan(Touch* touch, Event*) {
    if (!isSceneTouchEnable()) return false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    movePupils(p);
    if (moreFun && moreFun->getBoundingBox().containsPoint(p)) {
        stopAllEffect();
        playEffect("sounds/selection.mp3");
        Stage::instance().openURL(kStoreSearch);
    }
    if (play && play->getBoundingBox().containsPoint(p)) {
        stopAllEffect();
        playEffect("sounds/selection.mp3");
        disableSceneTouch();
        // Silences every handler of this screen, the overlay's included.
        EventDispatcher::instance().removeAllEventListeners();
        disableSceneTouch();
        stopbackGroundMusic();
        playbackGroundMusic("sounds/story-bg.mp3");
        play->runAction(Sequence::create({CallFunc::create([this] {
                                              loadBannerAd(this);
                                              SettingsStore::instance().setBool("isOnMain", false);
                                          }),
                                          CallFunc::create([] { SendMessageWithParams("showAd", nullptr); }),
                                          CallFunc::create([this] { startStory(); })}));
        return false;
    }
    return true;
}

void MainMenu::startStory() {
    stopTree(this);
    Scene* story = createStoryScene();
    if (!story) {
        log("no story scene: going to the scene selection instead");
        story = GamePlaySceneSelection::createScene();
    }
    runScene(story);
}

void MainMenu::onTouchMoved(Touch* touch, Event*) {
    Vec2 p = convertToNodeSpace(touch->getLocation());
    tinyParticles->setPosition(p);
    movePupils(p);
}

void MainMenu::onTouchEnded(Touch*, Event*) {
    tinyParticles->stopSystem();
    restPupils();
}

void MainMenu::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }
