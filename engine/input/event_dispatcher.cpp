#include "engine/input/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/misuse.h"
#include "engine/scene/node.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne;
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard;
    l->autorelease();
    return l;
}

EventListenerAcceleration* EventListenerAcceleration::create(std::function<void(Acceleration*, Event*)> fn) {
    auto* l = new EventListenerAcceleration;
    l->onAcceleration = std::move(fn);
    l->autorelease();
    return l;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* l = new EventListenerPhysicsContact;
    l->autorelease();
    return l;
}

void EventDispatcher::add(EventListener* l) {
    l->registered_ = true;
    l->removed_ = false;
    l->paused_ = false;
    l->order_ = nextOrder_++;
    listeners_.emplace_back(l);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (BV_MISUSE_IF(!listener, "a null listener added")) return;
    if (BV_MISUSE_IF(!node, "a scene-graph listener added without its node")) return;
    if (BV_MISUSE_IF(listener->registered_, "a listener added twice")) return;
    listener->node_ = node;
    listener->owner_ = nullptr;
    listener->hasOwner_ = false;
    listener->fixedPriority_ = 0;
    add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner) {
    if (BV_MISUSE_IF(!listener, "a null listener added")) return;
    if (BV_MISUSE_IF(listener->registered_, "a listener added twice")) return;
    if (BV_MISUSE_IF(priority == 0, "a fixed-priority listener added with priority 0 (the scene graph's)")) return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->owner_ = owner;
    listener->hasOwner_ = owner != nullptr;
    add(listener);
}

void EventDispatcher::unregister(EventListener& l) {
    l.removed_ = true;
    l.registered_ = false;
}

bool EventDispatcher::orphaned(const EventListener& l) {
    return l.fixedPriority_ == 0 ? !l.node_ : l.hasOwner_ && !l.owner_;
}

void EventDispatcher::purge() {
    // A listener whose node is gone goes with it: it can never be delivered again.
    for (auto& l : listeners_)
        if (!l->removed_ && orphaned(*l)) unregister(*l);
    if (dispatching_) return;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const RefPtr<EventListener>& l) { return l->removed_; }),
                     listeners_.end());
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (auto& l : listeners_)
        if (l.get() == listener) unregister(*l);
    purge();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (auto& l : listeners_)
        if (l->fixedPriority_ == 0 && l->node_.get() == node) unregister(*l);
    purge();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) unregister(*l);
    purge();
}

void EventDispatcher::setSceneRoot(Node* root) {
    root_ = root;
    // The screen before has gone, or is going: let go of what its nodes left.
    purge();
}

void EventDispatcher::setPaused(Node* node, bool recursive, bool paused) {
    if (!node) return;
    // Whether n is node, or below it when recursive.
    auto within = [node, recursive](const Node* n) {
        for (; n; n = recursive ? n->getParent() : nullptr)
            if (n == node) return true;
        return false;
    };
    for (auto& l : listeners_) {
        const Node* target = l->fixedPriority_ == 0 ? l->node_.get() : l->owner_.get();
        if (!l->removed_ && within(target)) l->paused_ = paused;
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) { setPaused(node, recursive, true); }

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) { setPaused(node, recursive, false); }

size_t EventDispatcher::listenerCount() const {
    return std::count_if(listeners_.begin(), listeners_.end(),
                         [](const RefPtr<EventListener>& l) { return !l->removed_ && !orphaned(*l); });
}

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type) {
    purge();
    std::vector<EventListener*> before, graph, after;
    for (auto& l : listeners_) {
        if (l->removed_ || l->getType() != type) continue;
        if (l->fixedPriority_ < 0)
            before.push_back(l.get());
        else if (l->fixedPriority_ > 0)
            after.push_back(l.get());
        else
            graph.push_back(l.get());
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_ : a->order_ < b->order_;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    if (!graph.empty()) {
        std::unordered_map<const Node*, size_t> order;
        size_t next = 0;
        // Hidden subtrees are not drawn and do not rank.
        visitInDrawOrder(
            root_, [&](Node* n) { order[n] = next++; }, true);
        auto rank = [&](EventListener* l) -> size_t {
            auto it = order.find(l->node_.get());
            return it == order.end() ? 0 : it->second + 1;
        };
        std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
            float za = a->node_->getGlobalZOrder(), zb = b->node_->getGlobalZOrder();
            if (za != zb) return za > zb;
            size_t ra = rank(a), rb = rank(b);
            return ra != rb ? ra > rb : a->order_ > b->order_;
        });
    }
    before.insert(before.end(), graph.begin(), graph.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

bool EventDispatcher::deliverable(const EventListener& l, bool endOfTouch) {
    if (l.removed_ || (l.paused_ && !endOfTouch) || !l.isEnabled() || orphaned(l)) return false;
    return l.fixedPriority_ != 0 || l.node_->isRunning();
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch* touch) {
    if (!enabled_ || !touch) return;
    auto list = ordered(EventListener::Type::TouchOneByOne);
    std::vector<RefPtr<EventListener>> keep(list.begin(), list.end());
    ++dispatching_;
    Event event;
    for (EventListener* base : list) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (phase == TouchPhase::Began) {
            if (!deliverable(*l) || !l->onTouchBegan) continue;
            bool claimed = l->onTouchBegan(touch, &event);
            if (claimed && !l->removed_) {
                l->claimed_.insert(touch->getId());
                if (l->isSwallowTouches()) break;
            }
        } else {
            if (!l->claimed_.count(touch->getId())) continue;
            if (phase != TouchPhase::Moved) l->claimed_.erase(touch->getId());
            if (!deliverable(*l, phase != TouchPhase::Moved)) continue;
            if (phase == TouchPhase::Moved && l->onTouchMoved)
                l->onTouchMoved(touch, &event);
            else if (phase == TouchPhase::Ended && l->onTouchEnded)
                l->onTouchEnded(touch, &event);
            else if (phase == TouchPhase::Cancelled && l->onTouchCancelled)
                l->onTouchCancelled(touch, &event);
            if (l->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    --dispatching_;
    purge();
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    auto list = ordered(EventListener::Type::Keyboard);
    std::vector<RefPtr<EventListener>> keep(list.begin(), list.end());
    ++dispatching_;
    Event event;
    for (EventListener* base : list) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!deliverable(*l)) continue;
        auto& fn = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(code, &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
    purge();
}

void EventDispatcher::dispatchAcceleration(const Acceleration& a) {
    if (!enabled_) return;
    auto list = ordered(EventListener::Type::Acceleration);
    std::vector<RefPtr<EventListener>> keep(list.begin(), list.end());
    ++dispatching_;
    Event event;
    Acceleration copy = a;
    for (EventListener* base : list) {
        auto* l = static_cast<EventListenerAcceleration*>(base);
        if (deliverable(*l) && l->onAcceleration) l->onAcceleration(&copy, &event);
    }
    --dispatching_;
    purge();
}

}  // namespace engine
