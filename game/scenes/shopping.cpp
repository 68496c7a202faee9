#include "game/scenes/shopping.h"

using engine::Vec2;

namespace {
// The frame values; the others are the frame's defaults.
const SceneFrameValues kFrame{
    .number = 8,
    .rootFile = "Shopping.csb",
    .home = {40, 580},
    .sound = {40, 500},
    .next = {40, 420},
    .book = BookPlace::inLoadButton,
};

// One good: its shelf place (scene space), the root frame its timeline rests on
// while the good is held, the clip when it lands, and for the last good of a
// delivery the curtain's move and the next delivery.
struct GoodRow {
    Vec2 shelf;
    int pauseFrame;
    const char* sound;
    const char* curtain = nullptr;
    const char* delivery = nullptr;
};
// clang-format off
constexpr GoodRow kGood[GamePlayScenceShopping::kGoods + 1] = {
    {},
    {{840.80f, 69.24f},  100, "sounds/shop1.mp3"},
    {{834.46f, 194.32f}, 140, "sounds/shop2.mp3"},
    {{836.69f, 336.06f}, 180, "sounds/shop3.mp3", "MoveCurtin1", "SecondThingComing"},
    {{859.12f, 67.27f},  330, "sounds/shop4.mp3"},
    {{836.87f, 191.94f}, 370, "sounds/shop3.mp3"},
    {{836.39f, 335.05f}, 410, "sounds/shop2.mp3", "MoveCurtin2", "ThirdThingComing"},
    {{844.87f, 31.73f},  590, "sounds/shop1.mp3"},
    {{840.79f, 189.14f}, 630, "sounds/shop4.mp3"},
    {{830.15f, 292.58f}, 670, "sounds/shop3.mp3"},
};
// clang-format on
constexpr double kFlyBack = 0.3;
constexpr double kLoopAgain = 0.3;
// Where the hand pointer goes for the scanner (root space).
constexpr Vec2 kScannerHint{484.81f, 310.23f};

std::string attention(int k) { return "ItemAni" + std::to_string(k); }
}  // namespace

GamePlayScenceShopping::GamePlayScenceShopping() : SceneFrame(kFrame) {}

void GamePlayScenceShopping::buildScene() {
    engine::Node* pointer = child(rootNode, "Hand");
    attach(pointer, "ShoppingHand.csb").loop("HandAni");
    usePointer(pointer);
    hideHint();  // shown only while a good is dragged, and for the scanner
    engine::Node* trolleyNode = child(rootNode, "Troylee");
    trolley = attach(trolleyNode, "ShoppingTroylee.csb");
    coupleNode = child(trolleyNode, "girl");
    couple = attach(coupleNode, "BoyGirlMain.csb");
    followEye(child(coupleNode, "Main/faceBone/lenBone/len"));
    followEye(child(coupleNode, "Main_0/faceBone/lenBone/len"));
    for (int k = 1; k <= kGoods; ++k) {
        engine::Node* node = child(rootNode, numbered("item", k));
        good[k] = addTool({
            .node = node,
            .home = kGood[k].shelf,
            .backSeconds = kFlyBack,
            .pickSound = "sounds/selection.mp3",
            .onPick =
                [this, node, k] {
                    node->setLocalZOrder(1);
                    root.pauseAt(kGood[k].pauseFrame);
                    showHint();
                },
            .onRelease = [this] { hideHint(); },
            .attention = [this, k] { root.loop(attention(k)); },
            .attentionDelay = kLoopAgain,
            .dropTarget = trolleyNode,
            .onLand = [this, k] { land(k); },
        });
    }
    tillNode = child(rootNode, "Payemnt");
    till = attach(tillNode, "ShoppingPayment.csb");
    setSteps({{child(tillNode, "Scaner"), nullptr, nullptr, [this] { scan(); }}});
}

void GamePlayScenceShopping::intro() {
    playEffect("sounds/shoppingStar.mp3");
    // clang-format off
    runChain({
        wait(2.0), [this] { root.play("FirstThingComing"); playEffect("sounds/elevator-shopping.mp3"); },
        wait(2.2), [this] { offer(1); },
    });
    // clang-format on
    idleCouple(coupleNode, couple);
}

// ---------------------------------------------------------------- the goods

void GamePlayScenceShopping::land(int k) {
    hideHint();
    good[k]->node()->setVisible(false);
    trolley.play(numbered("DropItem", k));
    playEffect("sounds/shodrop.mp3");
    if (k == kGoods) {
        tillComes();
        return;
    }
    // clang-format off
    if (!kGood[k].curtain) {
        runChain({
            wait(1.2), [this, k] { playEffect(kGood[k].sound); explosion(); offer(k + 1); },
        });
        return;
    }
    runChain({
        wait(1.2), [this, k] { playEffect(kGood[k].sound); explosion(); root.play(kGood[k].curtain); },
        wait(1.0), [this, k] { playEffect("sounds/elevator-shopping.mp3"); root.play(kGood[k].delivery); },
        wait(2.2), [this, k] { offer(k + 1); },
    });
    // clang-format on
}

void GamePlayScenceShopping::offer(int k) {
    root.loop(attention(k));
    good[k]->setReady(true);
}

// ---------------------------------------------------------------- the till

void GamePlayScenceShopping::tillComes() {
    moveHint(kScannerHint);
    // clang-format off
    runChain({
        wait(1.2), [this] { playEffect(kGood[kGoods].sound); explosion(); },
        wait(2.0), [this] { till.play("ThingComing"); },
        wait(2.0), [this] { showHint(); arm(kScanner); },
    });
    // clang-format on
}

void GamePlayScenceShopping::scan() {
    hideHint();
    till.play("ScanBox");
    // clang-format off
    runChain({
        wait(3.3), [this] { explosion(); tickStep(); },
        wait(4.1), [this] { finishStep(); },
    });
    // clang-format on
}
