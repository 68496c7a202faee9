#include "game/shell/scene_selection.h"

#include <string>

#include "engine/action/action.h"
#include "engine/action/basic_actions.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/texture.h"
#include "engine/scene/button.h"
#include "engine/scene/menu.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "engine/timeline/scene_file.h"
#include "engine/timeline/timeline.h"
#include "game/ads/exit_menu.h"
#include "game/shell/scene_table.h"
#include "game/shell/level_up.h"
#include "game/shell/main_menu.h"

using namespace engine;

namespace {
constexpr const char* kMapFile = "SelectionScence.csb";
constexpr int kSceneCount = 10;
constexpr int kTreeCount = 3;
constexpr int kCloudCount = 5;

// Loads a scene file placed at the origin, anchored bottom left, with its own
// timeline attached; null (reported as missing) when the file is not there.
Node* loadDecoration(const std::string& file, Timeline*& timeline) {
    Node* node = SceneFile::load(file);
    timeline = nullptr;
    if (!node) return nullptr;
    node->setPosition(0, 0);
    node->setAnchorPoint({0, 0});
    timeline = Timeline::create(file);
    if (timeline) node->runAction(timeline);
    return node;
}
}  // namespace

Scene* GamePlaySceneSelection::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = GamePlaySceneSelection::create()) scene->addChild(layer);
    return scene;
}

GamePlaySceneSelection* GamePlaySceneSelection::create() { return createAutoreleased<GamePlaySceneSelection>(); }

bool GamePlaySceneSelection::init() {
    if (!Layer::init()) return false;
    TextureCache::instance().removeAllTextures();

    // The map ignores tilting; the handler only keeps the listener bound to the screen.
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(
        EventListenerAcceleration::create([](Acceleration*, Event*) {}), this);

    chosenIndex = -1;
    choiceMade = false;

    homeButton = MenuItemImage::create("home.png", "home.png", [this](Ref* sender) { eventHandler(sender); });
    homeButton->setName("home");
    homeButton->setPosition(780, 60);
    nextButton = MenuItemImage::create("next.png", "next.png", [this](Ref* sender) { eventHandler(sender); });
    nextButton->setName("next");
    nextButton->setPosition(880, 60);
    nextButton->setVisible(false);
    addSoundButton(900, 60, this);
    buttonMenu = Menu::create({homeButton, nextButton});
    buttonMenu->setPosition(0, 0);
    addChild(buttonMenu, 4);

    mapRoot = SceneFile::load(kMapFile);
    if (mapRoot) {
        mapRoot->setPosition(480, 320);
        mapRoot->setAnchorPoint({0.5f, 0.5f});
        addChild(mapRoot, 1);
        mapTimeline = Timeline::create(kMapFile);
        if (mapTimeline) {
            mapRoot->runAction(mapTimeline);
            mapTimeline->gotoFrameAndPause(0);
        }
        hand = mapRoot->getChildByName("Hand");
        if (hand) {
            if (Timeline* handTimeline = Timeline::create("ShoppingHand.csb")) {
                hand->runAction(handTimeline);
                handTimeline->gotoFrameAndPause(0);
                handTimeline->play("HandAni", true);
            }
        } else {
            reportMissing("node", std::string(kMapFile) + ":Hand");
        }
    }

    Timeline* timeline = nullptr;
    if (Node* plane = loadDecoration("SelePlane.csb", timeline)) {
        addChild(plane, 3);
        if (timeline) timeline->play("AirPlaneAni", true);
    }
    for (int c = 0; c < kCloudCount; ++c) {
        if (Node* cloud = loadDecoration("cloud" + std::to_string(c) + ".csb", timeline)) {
            addChild(cloud, 2);
            if (timeline) timeline->play("idle", true);
        }
    }

    Node* bg = mapRoot ? mapRoot->getChildByName("bg") : nullptr;
    if (mapRoot && !bg) reportMissing("node", std::string(kMapFile) + ":bg");
    for (int t = 0; t < kTreeCount; ++t) {
        std::string name = "AniTree" + std::to_string(t + 1);
        Node* tree = bg ? bg->getChildByName(name) : nullptr;
        if (!tree) {
            if (bg) reportMissing("node", std::string(kMapFile) + ":bg/" + name);
            continue;
        }
        treeTimelines[t] = Timeline::create("SelectionTree" + std::to_string(t + 1) + ".csb");
        if (treeTimelines[t]) {
            tree->runAction(treeTimelines[t]);
            treeTimelines[t]->gotoFrameAndPause(0);
        }
    }

    touchParticles = Particles::create("particles/selectiontouch.plist");
    touchParticles->setDuration(-1);
    addChild(touchParticles, 5);
    touchParticles->stopSystem();

    handSprite = Sprite::create("hand-XS.png");
    handSprite->setPosition(517, 240);
    addChild(handSprite, 3);
    handSprite->setVisible(false);
    shakeNodeEase(handSprite, 0, 5, 0.3f);

    for (int i = 1; i <= kSceneCount; ++i) {
        auto* button = bg ? dynamic_cast<Button*>(bg->getChildByName("btn" + std::to_string(i))) : nullptr;
        if (!button) {
            if (bg) reportMissing("node", std::string(kMapFile) + ":bg/btn" + std::to_string(i));
            continue;
        }
        button->addTouchEventListener([this, i](Ref*, Button::TouchEventType) { onMapButton(i - 1); });
    }

    if (exitMenu* overlay = exitMenu::createExitMenu(buttonMenu, this)) addChild(overlay, 100);

    Sprite* band = Sprite::create("black.png");
    band->setAnchorPoint({0, 0});
    band->setScale(9.8f, 10.0f);
    band->setPosition(0, 640);
    addChild(band, 20);
    return true;
}

void GamePlaySceneSelection::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(Sequence::create({DelayTime::create(1.0), CallFunc::create([this] {
                                    if (mapTimeline) mapTimeline->play("NoComing", false);
                                    for (int t = 0; t < 2; ++t)
                                        if (treeTimelines[t]) treeTimelines[t]->play("TreeAni", true);
                                }),
                                DelayTime::create(2.2), CallFunc::create([this] {
                                    if (mapTimeline) mapTimeline->play("NormalAni", true);
                                    if (treeTimelines[2]) treeTimelines[2]->play("TreeAni", true);
                                })}));
}

void GamePlaySceneSelection::onMapButton(int index) {
    // Remembered even when the touch is otherwise ignored.
    chosenIndex = index;
    if (choiceMade || !isSceneTouchEnable()) return;
    // A scene not built into this program keeps the map working rather than
    // removing every listener and leaving a screen that answers nothing.
    if (!isNumberedSceneBuilt(static_cast<unsigned>(index + 1))) return;
    log("touch is working");
    choiceMade = true;
    buttonMenu->setEnabled(false);

    Node* bg = mapRoot ? mapRoot->getChildByName("bg") : nullptr;
    Node* button = bg ? bg->getChildByName("btn" + std::to_string(index + 1)) : nullptr;
    Vec2 position = button ? button->getPosition() : Vec2();
    touchParticles->setPosition(position);
    touchParticles->resetSystem();
    playEffect("sounds/selection.mp3");
    log("position x = %f, y = %f", position.x, position.y);
    if (hand) hand->setVisible(false);
    // Nothing else on the screen may react any more, overlays included.
    EventDispatcher::instance().removeAllEventListeners();
    if (index == 0) handSprite->setVisible(false);
    LevelUp::runSceneNumber(static_cast<unsigned>(index + 1));
}

void GamePlaySceneSelection::eventHandler(Ref* sender) {
    stopAllActions();
    stopAllEffect();
    if (sender != homeButton) return;  // the next button stays hidden on this screen
    homeButton->setEnabled(false);
    playEffect("sounds/selection.mp3");
    EventDispatcher::instance().removeAllEventListeners();
    runScene(MainMenu::createScene());
}
