#include "game/shell/level_up.h"

#include <cstdlib>
#include <string>

#include "engine/action/action.h"
#include "engine/action/basic_actions.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/menu.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "engine/stage.h"
#include "engine/timeline/scene_file.h"
#include "engine/timeline/timeline.h"
#include "game/scenes/scene_table.h"
#include "game/shell/scene_selection.h"

using namespace engine;

namespace {
constexpr const char* kPopupFile = "levelUpMenu.csb";
constexpr int kPopupZ = 15;
constexpr float kPopupGlobalZ = 10.0f;
constexpr unsigned kLastScene = 10;
}  // namespace

LevelUp* LevelUp::createLevelUp(Menu* menu, Layer* layer, int number) { return create(menu, layer, number); }

LevelUp* LevelUp::create(Menu* menu, Layer* layer, int number) {
    return createAutoreleased<LevelUp>(menu, layer, number);
}

bool LevelUp::init(Menu* menu, Layer* layer, int number) {
    if (!Layer::init()) return false;
    sceneNumber = number;

    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(touchListener, this);

    touchReady = false;
    popupRoot = SceneFile::load(kPopupFile);
    if (menu) {
        menu->setEnabled(false);
        menu->setVisible(false);
    }
    if (!popupRoot) return true;  // reported as missing; the popup stays empty and inert
    popupRoot->setPosition(480, 320);
    popupRoot->setAnchorPoint({0.5f, 0.5f});
    addChild(popupRoot, kPopupZ);
    popupRoot->setGlobalZOrder(kPopupGlobalZ);
    popupTimeline = Timeline::create(kPopupFile);
    if (popupTimeline) popupRoot->runAction(popupTimeline);

    bgNode = popupRoot->getChildByName("bg");
    if (!bgNode) {
        reportMissing("node", std::string(kPopupFile) + ":bg");
        return true;
    }
    homeButton = bgNode->getChildByName("home");
    nextButton = bgNode->getChildByName("next");
    refreshButton = bgNode->getChildByName("refresh");
    // No scene follows the last: a button of zero size cannot be hit.
    if (number == static_cast<int>(kLastScene) && nextButton) nextButton->setScale(0);
    if (auto* levelNo = dynamic_cast<Sprite*>(bgNode->getChildByName("levelNo")))
        changeTexture(levelNo, "levelupNumebrs/" + std::to_string(number) + ".png");
    starBurst1 = dynamic_cast<Particles*>(bgNode->getChildByName("particleStar1"));
    starBurst2 = dynamic_cast<Particles*>(bgNode->getChildByName("particleStar2"));
    starBurst3 = dynamic_cast<Particles*>(bgNode->getChildByName("particleStar3"));
    for (Particles* p : {starBurst1, starBurst2, starBurst3})
        if (p) p->stopSystem();
    return true;
}

void LevelUp::showLevel() {
    runAction(Sequence::create({CallFunc::create([this] {
                                    playEffect("congradulation.mp3");
                                    if (popupTimeline) popupTimeline->play("enter", false);
                                }),
                                DelayTime::create(0), CallFunc::create([this] {
                                    touchReady = true;
                                    // Chance, not merit: one or two stars with equal probability.
                                    int k = static_cast<int>(lrand48() % 2) + 1;
                                    starCount = k;
                                    if (popupTimeline) popupTimeline->play("star" + std::to_string(k), false);
                                    runAction(Sequence::create({DelayTime::create(0), CallFunc::create([this] {
                                                                    if (starBurst1) starBurst1->resetSystem();
                                                                    playEffect("category_0.mp3");
                                                                }),
                                                                DelayTime::create(0), CallFunc::create([this, k] {
                                                                    if (k != 2) return;
                                                                    if (starBurst2) starBurst2->resetSystem();
                                                                    playEffect("category_1.mp3");
                                                                })}));
                                })}));
}

bool LevelUp::onTouchBegan(Touch* touch, Event*) {
    if (!touchReady || !bgNode) return false;
    Vec2 p = bgNode->convertToNodeSpace(touch->getLocation());
    auto inside = [&p](Node* button) { return button && button->getBoundingBox().containsPoint(p); };
    if (inside(homeButton)) {
        EventDispatcher::instance().removeAllEventListeners();
        playEffect("selection.mp3");
        runScene(GamePlaySceneSelection::createScene());
    } else if (inside(refreshButton)) {
        goToScene(static_cast<unsigned>(sceneNumber));
    } else if (inside(nextButton)) {
        goToScene(static_cast<unsigned>(sceneNumber + 1));
    }
    return false;
}

void LevelUp::goToScene(unsigned number) {
    // A scene not built into this program keeps the popup working rather than
    // removing every listener and leaving a screen that answers nothing.
    if (!isNumberedSceneBuilt(number)) return;
    EventDispatcher::instance().removeAllEventListeners();
    playEffect("selection.mp3");
    runSceneNumber(number);
}

void LevelUp::runSceneNumber(unsigned number) {
    if (number < 1 || number > kLastScene) return;
    // The scene table logs a scene that is not built into this program.
    Scene* scene = createNumberedScene(number);
    if (scene) changeScene(scene);
}
