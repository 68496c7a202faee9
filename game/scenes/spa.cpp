#include "game/scenes/spa.h"

#include "engine/action/ease.h"
#include "engine/scene/node.h"

using engine::Node;
using engine::Vec2;

namespace {
const SceneFrameValues kFrame{
    .number = 2,
    .rootFile = "Spa.csb",
    .home = {60, 580},
    .sound = {140, 580},
    .next = {210, 580},
    .camera = {},
    .homeImage = "home.png",
    .book = BookPlace::inLoadButton,
    .hint = {},  // created, never shown: the scene points with its hand arrow
};

const char* const kPickSound = "sounds/selection.mp3";

// Where a tool goes back to (root space).
constexpr Vec2 kSpongeHome{915.25f, 369.71f};
constexpr Vec2 kBrushHome{147.79f, 176.45f};
constexpr Vec2 kWaxBrushHome{752.57f, 353.91f};

// The root frames each step rests the salon's timeline on.
constexpr int kShampooFrame = 40;
constexpr int kSpongeFrame = 80;
constexpr int kShowerFrame = 120;
constexpr int kMaskPotFrame = 150;
constexpr int kBrushFrame = 230;
constexpr int kSecondShowerFrame = 310;
constexpr int kWaxPotFrame = 440;
constexpr int kWaxBrushFrame = 590;
constexpr int kStripFrame = 680;
constexpr int kDryerFrame = 80;         // the dryer's own timeline, before it blows
constexpr int kArrowFrame = 135;        // the hand arrow's, before its second loop
constexpr int kSecondStripFrame = 330;  // the legs', before the second strip
}  // namespace

GamePlayScenceSpa::GamePlayScenceSpa() : SceneFrame(kFrame) {}

void GamePlayScenceSpa::buildScene() {
    girlNode = child(rootNode, "Girl");
    girl = attach(girlNode, "Girl1.csb");
    followEye(child(girlNode, "Main/faceBone/lenBone/len"));
    for (int k = 1; k <= 3; ++k) applyItem[k] = child(girlNode, numbered("Main/faceBone/ApplyItem", k));
    curtain = attach(child(rootNode, "Curtin"), "SpaCurtin.csb");
    curtain.loop("CurtinAni");
    faceArea = child(rootNode, "dummy");
    legArea = child(rootNode, "dummywax");
    for (int k = 1; k <= kTools; ++k) tool[k] = child(rootNode, numbered("workitem", k));
    bottleNode = child(rootNode, "ShampooBottle");
    bottle = attach(bottleNode, "SpaShampoo.csb");
    showerHead = attach(child(rootNode, "Shower"), "SpaShower.csb");
    Node* dryerStand = child(rootNode, "Dryer");
    dryer = attach(dryerStand, "SpaDryer.csb");
    dryerNode = child(dryerStand, "dryer");
    Node* arrowNode = child(rootNode, "handArrow");
    arrow = attach(arrowNode, "SpaHandArrow.csb");
    usePointer(arrowNode);
    legsNode = child(rootNode, "HandMask");
    legs = attach(legsNode, "SpaHandMask.csb");
    for (int k = 1; k <= 2; ++k) {
        wax[k] = child(legsNode, numbered("Mask", k));
        wax[k]->setOpacity(0);
    }

    // clang-format off
    sponge = addTool({
        .node = tool[2], .home = kSpongeHome, .backSeconds = 0.3, .pickSound = kPickSound,
        .onPick = [this] { root.pauseAt(kSpongeFrame); hideHint(); },
        .attention = [this] { root.loop("workingAni2"); showHint(); },
    });
    maskBrush = addTool({
        .node = child(rootNode, "Brush1"), .home = kBrushHome, .backSeconds = 0.5, .pickSound = kPickSound,
        .held = {.anchor = Vec2{0.5f, 0.5f}}, .rest = {.anchor = Vec2{0, 0}},
        .onPick = [this] { root.pauseAt(kBrushFrame); hideHint(); },
        .attention = [this] { root.loop("MaskBruhsAni"); showHint(); },
    });
    waxBrush = addTool({
        .node = tool[5], .home = kWaxBrushHome, .backSeconds = 0.3, .pickSound = kPickSound,
        .held = {.anchor = Vec2{0.5f, 0.5f}}, .rest = {.anchor = Vec2{1, 1}},
        .onPick = [this] { root.pauseAt(kWaxBrushFrame); hideHint(); },
        .attention = [this] { root.loop("BrushAni2"); showHint(); },
    });

    spongeRub = addRub({
        .tool = sponge, .layers = {{applyItem[2], faceArea}},
        .sound = "sounds/shampoo-sponge-rub.mp3", .soundEvery = 40, .offTarget = OffTarget::silenceAndRecount,
        .onTarget = [this] { hideHint(); }, .completed = [this] { spongeDone(); },
    });
    maskRub = addRub({
        .tool = maskBrush, .layers = {{applyItem[1], faceArea}},
        .sound = "sounds/face-mask-sponge.mp3", .soundEvery = 60, .offTarget = OffTarget::silenceAndRecount,
        .onTarget = [this] { hideHint(); }, .completed = [this] { maskDone(); },
    });
    // Each leg its own box; the brush goes quiet only when it is off both legs.
    waxRub = addRub({
        .tool = waxBrush, .layers = {{wax[1]}, {wax[2]}},
        .sound = "sounds/wax-apply.mp3", .soundEvery = 60, .offTarget = OffTarget::silenceOffAll,
        .onTarget = [this] { hideHint(); }, .completed = [this] { waxDone(); },
    });

    setSteps({
        {tool[1],   nullptr, kPickSound, [this] { shampoo(); }},
        {tool[3],   nullptr, kPickSound, [this] { firstShower(); }},
        {dryerNode, nullptr, nullptr,    [this] { dry(); }},
        {tool[4],   nullptr, kPickSound, [this] { maskPot(); }},
        {tool[3],   nullptr, nullptr,    [this] { secondShower(); }},
        {tool[5],   nullptr, nullptr,    [this] { waxPot(); }},
        {tool[6],   nullptr, kPickSound, [this] { firstStrip(); }},
        {legArea,   nullptr, nullptr,    [this] { secondStrip(); }},
    });
    // clang-format on
}

void GamePlayScenceSpa::intro() {
    playEffect("sounds/SpaStar.mp3");
    // clang-format off
    runChain({
        wait(1.0), [this] { root.loop("workingAni1"); arm(kShampoo); },
    });
    // clang-format on
    idleGirl(girlNode, girl);
}

// ---------------------------------------------------------------- the hair

void GamePlayScenceSpa::shampoo() {
    root.pauseAt(kShampooFrame);
    tool[1]->setVisible(false);
    bottleNode->setVisible(true);
    bottle.play("shampooAni");
    playEffect("sounds/drops-bottle.mp3", true);
    // clang-format off
    runChain({
        wait(5.0), [this] {
            stopAllEffect(); bottleNode->setVisible(false); explosion();
            root.loop("workingAni2"); arrow.loop("FirstAni"); spongeRub->arm();
        },
    });
    // clang-format on
}

void GamePlayScenceSpa::spongeDone() {
    sponge->flyTo(kSpongeHome, 0.5);
    // clang-format off
    runChain({
        wait(0.5), [this] { playEffect("sounds/when-shampoo-rub.mp3"); explosion(); root.loop("workingAni3"); arm(kShower); },
    });
    // clang-format on
}

void GamePlayScenceSpa::shower(int rootFrame, Node* rinsed, const std::function<void()>& out) {
    root.pauseAt(rootFrame);
    tool[3]->setVisible(false);
    showerHead.play("ShowerCome");
    // clang-format off
    runChain({
        wait(1.0), [this] { showerHead.play("ShowerAni"); playEffect("sounds/showerapply.mp3", true); },
        wait(1.0), chain::fadeOut(rinsed, 3.0),
        wait(3.0), [this, out] { stopAllEffect(); explosion(); showerHead.play("ShowerOut"); out(); },
    });
    // clang-format on
}

void GamePlayScenceSpa::firstShower() {
    shower(kShowerFrame, applyItem[2], [this] {
        applyItem[3]->setVisible(true);
        // clang-format off
        runChain({
            wait(1.0), [this] { tool[3]->setVisible(true); dryer.play("DryerCome"); },
            wait(1.0), [this] { dryer.loop("DryerAni"); arm(kDryer); },
        });
        // clang-format on
    });
}

void GamePlayScenceSpa::dry() {
    dryer.pauseAt(kDryerFrame);
    dryer.play("DryerAir");
    playEffect("sounds/dryerair.mp3", true);
    // clang-format off
    runChain({
        wait(1.0), chain::fadeOut(applyItem[3], 3.0),
        wait(3.0), [this] { stopAllEffect(); explosion(); }, chain::moveBy(dryerNode, 2.0, {-800, 0}),
        wait(2.0), [this] {
            root.loop("workingAni4"); arrow.pauseAt(kArrowFrame); arrow.loop("FirstAni1"); showHint();
            arm(kMaskPot);
        },
    });
    // clang-format on
}

// ---------------------------------------------------------------- the face mask

void GamePlayScenceSpa::maskPot() {
    root.pauseAt(kMaskPotFrame);
    root.play("MaskBruhsComing");
    // clang-format off
    runChain({
        wait(1.0), [this] { root.loop("MaskBruhsAni"); maskRub->arm(); },
    });
    // clang-format on
}

void GamePlayScenceSpa::maskDone() {
    maskBrush->flyTo(kBrushHome, 0.5);
    // clang-format off
    runChain({
        wait(0.5), [this] { explosion(); playEffect("sounds/when-aplying-mask.mp3"); root.play("MaskBruhsOut"); },
        wait(1.0), [this] { showerHead.pauseAt(0); root.loop("showerAni"); arm(kSecondShower); },
    });
    // clang-format on
}

void GamePlayScenceSpa::secondShower() {
    shower(kSecondShowerFrame, applyItem[1], [this] {
        // clang-format off
        runChain({
            wait(1.0), [this] { playEffect("sounds/shower-after-face-mask.mp3"); tool[3]->setVisible(true); },
            wait(1.0), [this] { explosion(); root.play("ButtonOut"); },
            wait(2.5), [this] { playEffect("sounds/when-hand-zoom-in-come.mp3"); root.loop("BrushAni1"); arm(kWaxPot); },
        });
        // clang-format on
    });
}

// ---------------------------------------------------------------- the legs

void GamePlayScenceSpa::waxPot() {
    root.pauseAt(kWaxPotFrame);
    root.play("BrushOnWax");
    // clang-format off
    runChain({
        wait(3.0), [this] { explosion(); root.loop("BrushAni2"); waxRub->arm(); },
    });
    // clang-format on
}

void GamePlayScenceSpa::waxDone() {
    waxBrush->goHome(0.3);  // its rest look is the anchor (1, 1)
    // clang-format off
    runChain({
        wait(0.3), [this] { playEffect("sounds/when-aplying-mask.mp3"); explosion(); root.play("BrushOut"); },
        wait(1.0), [this] { root.loop("StripAni"); arm(kFirstStrip); },
    });
    // clang-format on
}

void GamePlayScenceSpa::firstStrip() {
    root.pauseAt(kStripFrame);
    tool[6]->setVisible(false);
    legs.play("Stripworking1");
    playEffect("sounds/strip.mp3", true);
    // clang-format off
    runChain({
        wait(6.6666), [this] { stopAllEffect(); explosion(); legs.loop("stripAni1"); arm(kSecondStrip); },
    });
    // clang-format on
}

void GamePlayScenceSpa::secondStrip() {
    legs.pauseAt(kSecondStripFrame);
    legs.play("Stripworking2");
    playEffect("sounds/strip.mp3", true);
    // clang-format off
    runChain({
        wait(8.2), [this] { stopAllEffect(); explosion(); tool[6]->setVisible(true); },
        wait(1.5), chain::scaleTo(legsNode, 1.0, 0, engine::ease::backIn),
        wait(1.0), [this] { playEffect("sounds/after-hand-strips-working.mp3"); tickStep(); },
        wait(4.1), [this] { finishStep(); },
    });
    // clang-format on
}
