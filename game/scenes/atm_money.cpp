#include "game/scenes/atm_money.h"

#include "engine/action/basic_actions.h"
#include "engine/scene/sprite.h"

using chain::scaleTo;
using engine::Node;
using engine::Vec2;

namespace {
const SceneFrameValues kFrame{
    .number = 6,
    .rootFile = "ATMScene.csb",
    .home = {40, 580},
    .sound = {40, 500},
    .next = {40, 420},
    .camera = {},
    .homeImage = "home.png",
    .book = BookPlace::inLoadButton,
    .hint = {},
};

// The four columns of coins; each group has one coin in each. A coin that
// reaches its slot is dropped over it and then falls into its place (the coin
// panel's space).
struct CoinColumn {
    int slot;  // "dumm" + slot
    Vec2 over;
    Vec2 in;
};
constexpr CoinColumn kColumn[4] = {
    {1, {275, 426}, {260, 362}},
    {1, {332, 401}, {318, 345}},
    {2, {393, 378}, {383, 331}},
    {2, {460, 383}, {443, 316}},
};
constexpr const CoinColumn& column(int coin) { return kColumn[(coin - 1) % 4]; }
constexpr int group(int coin) { return (coin - 1) / 4 + 1; }
constexpr int firstOf(int group) { return 4 * (group - 1) + 1; }
constexpr double kCoinDrop = 0.5;  // over the slot, then again into it
constexpr double kCoinBack = 0.3;

// The butterflies' wing beats: butterfly, frames, pictures; 0.1 s a frame, for ever.
struct Flutter {
    int fly;
    int frames;
    const char* prefix;
};
constexpr Flutter kFlutterAtSetUp[] = {{1, 101, "bettefly/"}, {4, 4, "ButterFly1/"}, {3, 4, "ButterFly3/"}};
constexpr Flutter kFlutterAtEntry{2, 101, "bettefly/"};
constexpr float kFlutterFrame = 0.1f;

// Frames the timelines rest on: the bell at rest, a popup's talking pose.
constexpr int kBellRestFrame = 200;
constexpr int kPopupTalkFrame = 100;

// The hint hand of the card phase: turned to point sideways at the card
// (from a little further left when coin 9 came last), then at the cash.
constexpr Vec2 kHintCard{558, 238};
constexpr Vec2 kHintCardAfterCoin9{530, 238};
constexpr Vec2 kHintCash{522.42f, 358.57f};
constexpr float kHintTurn = -84.96f;
constexpr Vec2 kHintSideways{10, 0};
constexpr float kHintBob = 0.3f;
constexpr double kPanelShrink = 1.0;
}  // namespace

GamePlayScenceATMMoney::GamePlayScenceATMMoney() : SceneFrame(kFrame) {}

void GamePlayScenceATMMoney::buildScene() {
    bellHand = child(rootNode, "Hand");
    pointing = attach(bellHand, "ShoppingHand.csb");
    pointing.loop("HandAni");
    bellHand->setVisible(false);
    Node* flies = child(rootNode, "ButterFly");
    butterflies = attach(flies, "ATMButterfly.csb");
    butterflies.loop("ButterFlyAni");
    for (int k = 1; k <= kFlies; ++k) fly[k] = child(flies, numbered("fly", k));
    for (const Flutter& f : kFlutterAtSetUp) playAnimation(fly[f.fly], f.frames, f.prefix, kFlutterFrame, -1, false);
    pop1 = attach(child(rootNode, "Pop1"), "ATMPop1.csb");
    pop2 = attach(child(rootNode, "Pop2"), "ATMPop2.csb");
    Node* charBg = child(rootNode, "CharBg");
    couple = attach(charBg, "ATMGirlAndBoy.csb");
    girlNode = child(charBg, "girl1");
    girl = attach(girlNode, "Girl1.csb");
    followEye(child(girlNode, "Main/faceBone/lenBone/len"));
    boyNode = child(charBg, "Boy");
    boy = attach(boyNode, "Boy.csb");
    followEye(child(boyNode, "Main/faceBone/lenBone/len"));
    girl2 = attach(child(rootNode, "girl2"), "ATMGirl.csb");

    coinPanel = child(rootNode, "CashEnter");
    coins = attach(coinPanel, "ATMCashEnter.csb");
    for (int i = 1; i <= kCoins; ++i) {
        Node* node = child(coinPanel, numbered("Coin", i));
        coin[i] = addTool({
            .node = node,
            .home = node->getPosition(),
            .backSeconds = kCoinBack,
            .pickSound = "sounds/selection.mp3",
            .dropTarget = child(coinPanel, numbered("dumm", column(i).slot)),
            .onLand = [this, i] { placeCoin(i); },
        });
    }

    Node* cashMachine = child(rootNode, "cashwithDraw");
    machine = attach(cashMachine, "ATMCashWithDraw.csb");
    light = attach(child(cashMachine, "Backlight"), "Atmlight.csb");
    light.loop("lightAni");
    card = child(cashMachine, "item1");
    card->setVisible(false);

    setSteps({
        {child(rootNode, "Bell"), nullptr, nullptr, [this] { ringBell(); }},
        {card, nullptr, nullptr, [this] { insertCard(); }},
        {child(cashMachine, "item2"), nullptr, "sounds/pick-cash.mp3", [this] { takeCash(); }},
    });
}

void GamePlayScenceATMMoney::intro() {
    // clang-format off
    runChain({
        wait(1.0), [this] {
            playAnimation(fly[kFlutterAtEntry.fly], kFlutterAtEntry.frames, kFlutterAtEntry.prefix, kFlutterFrame, -1, false);
            couple.play("GirlComing");
        },
        wait(2.0), [this] { playEffect("sounds/popup-come.mp3"); root.play("PopComing1"); },
        wait(1.0), [this] { pop1.play("DoorOpen"); },
        wait(1.0), [this] { playEffect("sounds/Atmstart.mp3"); pop1.loop("lipAni"); },
        wait(2.2), [this] { pop1.pauseAt(kPopupTalkFrame); pop1.play("DoorClose"); },
        wait(1.0), [this] {
            playEffect("sounds/door-knock.mp3");
            explosion();
            root.loop("BellAni");
            playEffect("sounds/bell-sound.mp3");
            bellHand->setVisible(true);
            arm(kBell);
        },
    });
    // clang-format on
    idleBreathing(girlNode, girl, 3.3);
    idleBreathing(boyNode, boy, 3.9);
}

// ---------------------------------------------------------------- the bell

void GamePlayScenceATMMoney::ringBell() {
    root.pauseAt(kBellRestFrame);
    bellHand->setVisible(false);
    // clang-format off
    runChain({
        wait(1.0), [this] { root.play("DoorOpen"); },
        wait(1.0), [this] { playEffect("sounds/popup-come.mp3"); root.play("PopComing2"); girl2.play("GirlHandAni"); },
        wait(1.0), [this] { pop2.play("DoorOpen"); },
        wait(1.0), [this] { playEffect("sounds/atmgirpop1.mp3"); pop2.loop("lipAni"); },
        wait(5.0), [this] { pop2.pauseAt(kPopupTalkFrame); pop2.play("DoorClose"); },
        wait(1.0), [this] { girl2.play("Girlmove"); root.play("PopUpOut2"); },
        wait(1.0), [this] { explosion(); },
        wait(1.0), [this] { couple.play("Out"); },
        wait(2.0), [this] { root.play("CashEnterShow"); },
        wait(1.0), [this] { playEffect("sounds/match-coins.mp3"); explosion(); coins.loop("HandAni"); readyCoins(); },
    });
    // clang-format on
}

// ---------------------------------------------------------------- the coins

void GamePlayScenceATMMoney::readyCoins() {
    for (int i = 1; i <= kCoins; ++i) coin[i]->setReady(true);
}

void GamePlayScenceATMMoney::placeCoin(int i) {
    const CoinColumn& to = column(i);
    coin[i]->node()->runAction(engine::Sequence::create(
        {engine::MoveTo::create(kCoinDrop, to.over), engine::MoveTo::create(kCoinDrop, to.in)}));
    placed[i] = true;
    playEffect("sounds/coin-drop.mp3");

    const int g = group(i);
    for (int j = firstOf(g); j < firstOf(g + 1); ++j)
        if (!placed[j]) return;
    placed[firstOf(g)] = false;  // so that the group counts once
    explosion();
    if (g < kGroups)
        playEffect(numbered("sounds/atmsound", g) + ".mp3");
    else
        cardPhase(i == firstOf(kGroups) ? kHintCardAfterCoin9 : kHintCard);
}

// ---------------------------------------------------------------- the card and the cash

void GamePlayScenceATMMoney::cardPhase(Vec2 hint) {
    // clang-format off
    runChain({
        wait(2.0), scaleTo(coinPanel, kPanelShrink, 0),
        wait(1.2), [this, hint] {
            playEffect("sounds/atmgirpop2.mp3");
            explosion();
            hintHand->stopAllActions();
            moveHint(hint);
            hintHand->setRotation(kHintTurn);
            shakeNodeEase(hintHand, kHintSideways.x, kHintSideways.y, kHintBob);
            couple.play("girlComingAgain");
        },
        wait(1.5), [this] { playEffect("sounds/card-insert.mp3"); showHint(); card->setVisible(true); arm(kCard); },
    });
    // clang-format on
}

void GamePlayScenceATMMoney::insertCard() {
    hideHint();
    moveHint(kHintCash);
    machine.play("CardGoingInATm");
    // clang-format off
    runChain({
        wait(1.3), [this] { playEffect("sounds/card-insertinMachine.mp3"); },
        wait(2.7), [this] { playEffect("sounds/cash-coming-sound.mp3"); },
    });
    runChain({
        wait(6.2), [this] { explosion(); showHint(); arm(kCash); },
    });
    // clang-format on
}

void GamePlayScenceATMMoney::takeCash() {
    hideHint();
    machine.play("RuppeinPocket");
    // clang-format off
    runChain({
        wait(2.0), [this] { playEffect("sounds/when-cash-pick.mp3"); explosion(); },
        wait(1.0), [this] { playEffect("sounds/Atmat-last.mp3"); tickStep(); },
        wait(4.1), [this] { finishStep(); },
    });
    // clang-format on
}
