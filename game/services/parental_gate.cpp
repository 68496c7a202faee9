#include "game/services/parental_gate.h"

#include "engine/audio/audio_engine.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/progress_bar.h"
#include "engine/stage.h"
#include "engine/storage/settings_store.h"
#include "engine/timeline/scene_file.h"
#include "engine/timeline/timeline.h"
#include "game/services/file_nodes.h"

using namespace engine;

namespace {

constexpr const char* kFile = "parentalGate.csb";
constexpr const char* kPromptSound = "sounds/gate/ask-a-grown-up.mp3";
constexpr const char* kPassedSound = "sounds/gate/passed.mp3";
// Before every other keyboard listener (the overlays' back key is at 3).
constexpr int kKeyboardPriority = -1;
// Game time is a whole number of frames: this only absorbs rounding.
constexpr double kEpsilon = 1e-6;

WeakRef<ParentalGate>& currentGate() {
    static WeakRef<ParentalGate> gate;
    return gate;
}

void record(const char* what, const std::string& url, const char* why = nullptr) {
    std::vector<trace::Field> fields{{"what", what}, {"url", url}};
    if (why) fields.emplace_back("why", why);
    trace::emit("gate", std::move(fields));
}

// The gate's own sounds follow the effects switch, as every screen's do; it
// reads the switch without building a sound service, which would write settings.
void playEffect(const char* file) {
    if (SettingsStore::instance().getBool("effectState", false)) AudioEngine::instance().playEffect(file);
}

Node* child(Node* root, const std::string& path) { return fileNode(root, kFile, path); }

// Axis-aligned bounds in world space: a hidden or zero-sized node is never hit.
bool hit(const Node* n, Vec2 world) { return n && n->isVisible() && n->getWorldBoundingBox().containsPoint(world); }

}  // namespace

void ParentalGate::install() {
    Stage::instance().setURLGate([](const std::string& url, std::function<void()> open) {
        if (!isOn()) return false;
        show(url, std::move(open));
        return true;
    });
}

bool ParentalGate::isOn() { return SettingsStore::instance().getBool(kSettingKey, false); }

ParentalGate* ParentalGate::current() {
    ParentalGate* gate = currentGate().get();
    return gate && !gate->answered_ ? gate : nullptr;
}

ParentalGate* ParentalGate::show(const std::string& url, std::function<void()> open) {
    Scene* scene = Stage::instance().getRunningScene();
    // One question at a time, and only over a screen: a link that cannot be asked about does not go out.
    const char* refusal = current() ? "busy" : !scene ? "no screen" : nullptr;
    if (refusal) {
        log("parental gate: %s not opened (%s)", url.c_str(), refusal);
        record("refused", url, refusal);
        return nullptr;
    }
    ParentalGate* gate = create(url, std::move(open));
    if (gate && !gate->hold_) {
        // A pack without the gate's button could never be passed: refuse at once
        // rather than hold the screen's touches for nothing (the pack fault is reported).
        gate->refuse("no gate");
        gate = nullptr;
    }
    if (!gate) return nullptr;
    record("shown", url);
    scene->addChild(gate, kLocalZ);
    currentGate() = gate;
    return gate;
}

ParentalGate* ParentalGate::create(const std::string& url, std::function<void()> open) {
    return createAutoreleased<ParentalGate>(url, std::move(open));
}

bool ParentalGate::init(const std::string& url, std::function<void()> open) {
    if (!Layer::init()) return false;
    url_ = url;
    open_ = std::move(open);
    shownAt_ = Stage::instance().getTime();
    // The touch listener ranks by this layer's global z-order: above every overlay of the screen.
    setGlobalZOrder(kGlobalZ);

    auto* touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    touch->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    touch->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t, false); };
    touch->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t, true); };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(touch, this);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [](KeyCode, Event* e) { e->stopPropagation(); };
    keys->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    EventDispatcher::instance().addEventListenerWithFixedPriority(keys, kKeyboardPriority, this);
    keys_ = keys;

    root_ = SceneFile::load(kFile);
    if (root_) {
        root_->setGlobalZOrder(kGlobalZ);
        addChild(root_, 0);
        hold_ = child(root_, "gatePanel/gateHold");
        cross_ = child(root_, "gatePanel/gateCross");
        bar_ = dynamic_cast<ProgressBar*>(child(root_, "gatePanel/gateBar"));
        if (bar_) {
            bar_->setMidpoint({0, 0.5f});
            bar_->setBarChangeRate({1, 0});
            bar_->setPercentage(0);
        }
        if ((timeline_ = Timeline::create(kFile))) root_->runAction(timeline_.get());
    }
    scheduleUpdate();
    return true;
}

void ParentalGate::onEnter() {
    Layer::onEnter();
    if (answered_) return;
    if (timeline_) timeline_->play("gateIn", false);
    playEffect(kPromptSound);
}

float ParentalGate::holdProgress() const {
    if (!isHolding()) return 0;
    const double held = Stage::instance().getTime() - holdStart_;
    return static_cast<float>(held >= kHoldSeconds ? 1.0 : held / kHoldSeconds);
}

void ParentalGate::showProgress() {
    if (bar_) bar_->setPercentage(holdProgress() * 100);
}

void ParentalGate::update(float) {
    if (answered_) return;
    RefPtr<ParentalGate> self(this);  // an answer removes the gate; it lives to the end of this call
    const double now = Stage::instance().getTime();
    if (isHolding()) {
        showProgress();
        if (now - holdStart_ >= kHoldSeconds - kEpsilon) pass();
        // The time limit waits for a hold in progress: an adult who started in time may finish.
        return;
    }
    if (now - shownAt_ >= kTimeoutSeconds - kEpsilon) refuse("timeout");
}

bool ParentalGate::onTouchBegan(Touch* touch) {
    if (answered_ || !touch) return false;
    const Vec2 p = touch->getLocation();
    if (isHolding()) {
        // A second finger (or a palm) breaks the hold: it must be one finger, on its own.
        breakHold();
    } else if (hit(hold_, p) && Stage::instance().activeTouchCount() == 1) {
        holdTouch_ = touch->getId();
        holdStart_ = Stage::instance().getTime();
        showProgress();
    } else if (hit(cross_, p)) {
        crossTouch_ = touch->getId();
    }
    // Every touch is the gate's while it is up: nothing reaches the screen under it.
    return true;
}

void ParentalGate::onTouchMoved(Touch* touch) {
    if (answered_ || !touch) return;
    if (touch->getId() == holdTouch_ && !hit(hold_, touch->getLocation())) breakHold();
}

void ParentalGate::onTouchEnded(Touch* touch, bool cancelled) {
    if (answered_ || !touch) return;
    RefPtr<ParentalGate> self(this);
    const int id = touch->getId();
    if (id == holdTouch_) {
        // Held the whole time (the lift came in the frame the time was up): passed.
        // Let go earlier: the hold starts again from nothing next time.
        if (!cancelled && Stage::instance().getTime() - holdStart_ >= kHoldSeconds - kEpsilon) {
            pass();
            return;
        }
        breakHold();
    }
    if (id == crossTouch_) {
        crossTouch_ = -1;
        if (!cancelled && hit(cross_, touch->getLocation())) refuse("close");
    }
}

void ParentalGate::onKeyReleased(KeyCode code, Event* event) {
    // The gate owns the keys while it is up: the screen's exit dialog does not open under it.
    event->stopPropagation();
    if (answered_ || !isBackKey(code)) return;
    RefPtr<ParentalGate> self(this);
    refuse("back");
}

void ParentalGate::breakHold() {
    holdTouch_ = -1;
    showProgress();
}

void ParentalGate::pass() {
    if (answered_) return;
    answered_ = true;
    record("passed", url_);
    playEffect(kPassedSound);
    std::function<void()> open = std::move(open_);
    close();
    if (open) open();
}

void ParentalGate::refuse(const char* why) {
    if (answered_) return;
    answered_ = true;
    open_ = nullptr;
    record("refused", url_, why);
    close();
}

void ParentalGate::close() {
    stopAsking();
    removeFromParent();
}

void ParentalGate::stopAsking() {
    // The screen under takes touches and keys again from the next event, even
    // while something still holds this layer.
    unscheduleUpdate();
    EventDispatcher::instance().removeEventListenersForTarget(this);
    if (keys_) EventDispatcher::instance().removeEventListener(keys_.get());
    keys_.reset();
}

void ParentalGate::onExitTransitionDidStart() {
    // The screen starts to leave with the question still open: nothing opens,
    // and the refusal is told in the moment of the change, not at the fade's end.
    refuseLeft();
    Layer::onExitTransitionDidStart();
}

void ParentalGate::onExit() {
    refuseLeft();
    Layer::onExit();
}

void ParentalGate::refuseLeft() {
    if (answered_) return;
    answered_ = true;
    open_ = nullptr;
    record("refused", url_, "left");
    stopAsking();
}
