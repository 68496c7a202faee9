#include "engine/stage.h"

#include <memory>

#include "engine/core/asked_names.h"
#include "engine/core/log.h"
#include "engine/core/main_queue.h"
#include "engine/core/trace.h"
#include "engine/graphics/texture.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/action_manager.h"
#include "engine/scene/scene.h"

namespace engine {

void Stage::setAnimationInterval(double seconds) {
    if (seconds > 0) interval_ = seconds;
}

Stage::Stage() = default;
Stage::~Stage() = default;

// ---------------------------------------------------------------- scenes

void Stage::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene, 0);
        return;
    }
    running_ = scene;
    asked::sceneHandedOver(scene->describe());
    asked::sceneRunning(scene->describe());
    EventDispatcher::instance().setSceneRoot(scene);
    trace::emit("scene", {{"name", scene->describe()}, {"fade", 0.0}});
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    trace::emit("entered", {{"name", scene->describe()}});
}

void Stage::replaceScene(Scene* scene, double seconds, Color3B color) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // From now on nothing of the screen being left runs (no action, chain step,
    // timeline or sound of its own): the fade shows it as it was. What its
    // leaving handler did before asking has happened already.
    if (scene != running_.get()) running_->freeze();
    // The change starts in this frame's transition phase; a later request in the
    // same frame wins, as the last scene asked for is the one that runs.
    pending_ = scene;
    asked::sceneHandedOver(scene->describe());
    pendingFade_ = seconds < 0 ? 0 : seconds;
    fadeColor_ = color;
}

void Stage::startPendingScene() {
    RefPtr<Scene> next = pending_;
    pending_.reset();
    if (outgoing_) finishTransition();  // a fade still running ends at once
    outgoing_ = running_;
    running_ = next;
    asked::sceneRunning(next->describe());
    fadeLength_ = pendingFade_;
    fadeElapsed_ = 0;
    EventDispatcher::instance().setSceneRoot(next.get());
    EventDispatcher::instance().setEnabled(false);
    trace::emit("scene", {{"name", next->describe()}, {"fade", fadeLength_}});
    if (outgoing_) outgoing_->onExitTransitionDidStart();
    next->onEnter();
    if (fadeLength_ <= 0) finishTransition();
}

void Stage::finishTransition() {
    RefPtr<Scene> old = outgoing_;
    outgoing_.reset();
    if (old) old->onExit();
    sceneLeft_ = static_cast<bool>(old);
    EventDispatcher::instance().setEnabled(true);
    if (running_) {
        running_->onEnterTransitionDidFinish();
        trace::emit("entered", {{"name", running_->describe()}});
    }
}

void Stage::advanceTransition() {
    if (outgoing_) {
        fadeElapsed_ += interval_;
        if (fadeElapsed_ >= fadeLength_ - 1e-9) finishTransition();
    }
    if (pending_) startPendingScene();
}

Scene* Stage::getSceneToDraw() const {
    if (outgoing_ && fadeElapsed_ < fadeLength_ / 2) return outgoing_.get();
    return running_.get();
}

float Stage::getFadeAlpha() const {
    if (!outgoing_ || fadeLength_ <= 0) return 0;
    double half = fadeLength_ / 2;
    double f = fadeElapsed_ < half ? fadeElapsed_ / half : 1 - (fadeElapsed_ - half) / half;
    return static_cast<float>(f < 0 ? 0 : f > 1 ? 1 : f);
}

// ---------------------------------------------------------------- input

void Stage::queueTouchBegan(int id, Vec2 p) { input_.push_back({InputEvent::Began, id, p, KeyCode::None}); }
void Stage::queueTouchMoved(int id, Vec2 p) { input_.push_back({InputEvent::Moved, id, p, KeyCode::None}); }
void Stage::queueTouchEnded(int id, Vec2 p) { input_.push_back({InputEvent::Ended, id, p, KeyCode::None}); }
void Stage::queueTouchCancelled(int id, Vec2 p) { input_.push_back({InputEvent::Cancelled, id, p, KeyCode::None}); }
void Stage::queueKey(KeyCode code, bool pressed) {
    input_.push_back({pressed ? InputEvent::KeyDown : InputEvent::KeyUp, 0, {}, code});
}

void Stage::deliverInput() {
    auto& dispatcher = EventDispatcher::instance();
    std::set<int> begunThisFrame;
    while (!input_.empty()) {
        InputEvent e = input_.front();
        bool isEnd = e.kind == InputEvent::Ended || e.kind == InputEvent::Cancelled;
        // A touch that begins and ends in one frame is spread over two, so fast taps are not lost.
        if (isEnd && begunThisFrame.count(e.id)) break;
        input_.pop_front();
        // During a fade input is dropped; the touches still end so that nothing sticks.
        bool deliver = !outgoing_ && !pending_;
        switch (e.kind) {
            case InputEvent::Began: {
                if (touches_.count(e.id)) break;  // already down: ignore the duplicate
                auto it = touches_.emplace(e.id, Touch(e.id, e.p)).first;
                begunThisFrame.insert(e.id);
                if (touchCover_ && touchCover_()) {
                    coveredTouches_.insert(e.id);
                    break;
                }
                if (deliver) dispatcher.dispatchTouch(EventDispatcher::TouchPhase::Began, &it->second);
                break;
            }
            case InputEvent::Moved: {
                auto it = touches_.find(e.id);
                if (it == touches_.end()) break;
                it->second.moveTo(e.p);
                if (deliver && !coveredTouches_.count(e.id))
                    dispatcher.dispatchTouch(EventDispatcher::TouchPhase::Moved, &it->second);
                break;
            }
            case InputEvent::Ended:
            case InputEvent::Cancelled: {
                auto it = touches_.find(e.id);
                if (it == touches_.end()) break;
                it->second.moveTo(e.p);
                Touch t = it->second;
                touches_.erase(it);
                if (coveredTouches_.erase(e.id)) break;
                dispatcher.dispatchTouch(e.kind == InputEvent::Ended ? EventDispatcher::TouchPhase::Ended
                                                                     : EventDispatcher::TouchPhase::Cancelled,
                                         &t);
                break;
            }
            case InputEvent::KeyDown:
            case InputEvent::KeyUp:
                if (deliver) dispatcher.dispatchKey(e.key, e.kind == InputEvent::KeyDown);
                break;
        }
    }
}

// ---------------------------------------------------------------- loop

void Stage::step() {
    if (!animating_ || ended_) return;
    ++frame_;
    trace::setClock(getTime(), frame_);
    ActionManager::instance().setCurrentFrame(frame_);
    deliverInput();
    MainThreadQueue::instance().drain();
    for (size_t i = 0; i < pollers_.size(); ++i) {
        auto fn = pollers_[i].second;
        fn();
    }
    ActionManager::instance().update(interval_, frame_);
    advanceTransition();
    if (draw_ && wantsFrame_ && wantsFrame_()) draw_();
    AutoreleasePool::instance().drain();
    // The old scene's pictures are spares now: back within the cache's budget.
    if (sceneLeft_) TextureCache::instance().trimToBudget();
    sceneLeft_ = false;
}

// ---------------------------------------------------------------- hooks

bool Stage::openURL(const std::string& url) {
    if (urlGate_) {
        // One answer per request: an `open` kept past its first call, or one
        // kept by a gate that let the URL through at once, opens nothing more.
        auto answered = std::make_shared<bool>(false);
        auto open = [url, answered] {
            if (*answered) return;
            *answered = true;
            Stage::instance().openURLNow(url);
        };
        URLGate gate = urlGate_;  // the gate may replace itself while it runs
        if (gate(url, open)) return false;
        if (*answered) return false;
        *answered = true;
    }
    return openURLNow(url);
}

bool Stage::openURLNow(const std::string& url) {
    trace::emit("url", {{"url", url}});
    log("open url %s", url.c_str());
    return urlOpener_ ? urlOpener_(url) : false;
}

void Stage::end() {
    if (ended_) return;
    ended_ = true;
    trace::emit("exit");
    if (endHandler_) endHandler_();
}

int Stage::addPoller(std::function<void()> fn) {
    pollers_.emplace_back(nextPoller_, std::move(fn));
    return nextPoller_++;
}

void Stage::removePoller(int id) {
    for (auto it = pollers_.begin(); it != pollers_.end(); ++it)
        if (it->first == id) {
            pollers_.erase(it);
            return;
        }
}

void Stage::setDrawer(std::function<bool()> wantsFrame, std::function<void()> draw) {
    wantsFrame_ = std::move(wantsFrame);
    draw_ = std::move(draw);
}

void Stage::reset() {
    pending_.reset();
    if (outgoing_) {
        RefPtr<Scene> old = outgoing_;
        outgoing_.reset();
        old->onExit();
    }
    if (running_) {
        RefPtr<Scene> cur = running_;
        running_.reset();
        cur->onExit();
    }
    asked::sceneRunning("");
    EventDispatcher::instance().setSceneRoot(nullptr);
    EventDispatcher::instance().removeAllEventListeners();
    EventDispatcher::instance().setEnabled(true);
    input_.clear();
    touches_.clear();
    coveredTouches_.clear();
    touchCover_ = nullptr;
    AutoreleasePool::instance().drain();
    TextureCache::instance().purge();
    sceneLeft_ = false;
    viewName_.clear();
    View::instance().reset();
    interval_ = 1.0 / 30.0;
    frame_ = 0;
    animating_ = true;
    ended_ = false;
    displayStats_ = false;
    urlOpener_ = nullptr;
    urlGate_ = nullptr;
    endHandler_ = nullptr;
    pollers_.clear();
    wantsFrame_ = nullptr;
    draw_ = nullptr;
    ActionManager::instance().setCurrentFrame(0);
    trace::setClock(0, 0);
}

}  // namespace engine
