#include "engine/input/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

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

EventDispatcher& EventDispatcher::instance() {
    // Never destroyed: a node destroyed during static destruction still unregisters here.
    static EventDispatcher& d = *new EventDispatcher;
    return d;
}

void EventDispatcher::add(EventListener* l) {
    l->registered = true;
    l->removed = false;
    l->paused = false;
    l->order = nextOrder_++;
    listeners_.emplace_back(l);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered) return;
    listener->node = node;
    listener->fixedPriority = 0;
    add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner) {
    if (!listener || listener->registered || priority == 0) return;
    listener->node = nullptr;
    listener->fixedPriority = priority;
    listener->owner = owner;
    listener->hasOwner = owner != nullptr;
    add(listener);
}

void EventDispatcher::purge() {
    if (dispatching_) return;
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [](const RefPtr<EventListener>& l) { return l->removed; }),
        listeners_.end());
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (auto& l : listeners_)
        if (l.get() == listener) {
            l->removed = true;
            l->registered = false;
        }
    purge();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (auto& l : listeners_)
        if (l->node == node) {
            l->removed = true;
            l->registered = false;
        }
    purge();
}

void EventDispatcher::removeListenersForNode(Node* node) {
    for (auto& l : listeners_) {
        if (l->node == node) {
            l->removed = true;
            l->registered = false;
            l->node = nullptr;
        }
    }
    purge();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) {
        l->removed = true;
        l->registered = false;
    }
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
        const Node* target = l->fixedPriority == 0 ? l->node : l->owner.get();
        if (!l->removed && within(target)) l->paused = paused;
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) { setPaused(node, recursive, true); }

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) { setPaused(node, recursive, false); }

size_t EventDispatcher::listenerCount() const {
    return std::count_if(listeners_.begin(), listeners_.end(),
                         [](const RefPtr<EventListener>& l) { return !l->removed; });
}

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type) {
    std::vector<EventListener*> before, graph, after;
    for (auto& l : listeners_) {
        if (l->removed || l->getType() != type) continue;
        if (l->hasOwner && !l->owner) {
            l->removed = true;
            continue;
        }
        if (l->fixedPriority < 0)
            before.push_back(l.get());
        else if (l->fixedPriority > 0)
            after.push_back(l.get());
        else
            graph.push_back(l.get());
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        return a->fixedPriority != b->fixedPriority ? a->fixedPriority < b->fixedPriority : a->order < b->order;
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
            auto it = order.find(l->node);
            return it == order.end() ? 0 : it->second + 1;
        };
        std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
            float za = a->node->getGlobalZOrder(), zb = b->node->getGlobalZOrder();
            if (za != zb) return za > zb;
            size_t ra = rank(a), rb = rank(b);
            return ra != rb ? ra > rb : a->order > b->order;
        });
    }
    before.insert(before.end(), graph.begin(), graph.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

namespace {
// A paused listener still hears the end of a touch it holds (so that nothing
// sticks), when endOfTouch.
bool deliverable(EventListener* l, bool endOfTouch = false) {
    if (l->removed || (l->paused && !endOfTouch) || !l->isEnabled()) return false;
    if (l->fixedPriority == 0) return l->node && l->node->isRunning();
    return !l->hasOwner || l->owner;
}
}  // namespace

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch* touch) {
    if (!enabled_ || !touch) return;
    auto list = ordered(EventListener::Type::TouchOneByOne);
    std::vector<RefPtr<EventListener>> keep(list.begin(), list.end());
    ++dispatching_;
    Event event;
    for (EventListener* base : list) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (phase == TouchPhase::Began) {
            if (!deliverable(l) || !l->onTouchBegan) continue;
            bool claimed = l->onTouchBegan(touch, &event);
            if (claimed && !l->removed) {
                l->claimed.insert(touch->getId());
                if (l->isSwallowTouches()) break;
            }
        } else {
            if (!l->claimed.count(touch->getId())) continue;
            if (phase != TouchPhase::Moved) l->claimed.erase(touch->getId());
            if (!deliverable(l, phase != TouchPhase::Moved)) continue;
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
        if (!deliverable(l)) continue;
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
        if (deliverable(l) && l->onAcceleration) l->onAcceleration(&copy, &event);
    }
    --dispatching_;
    purge();
}

}  // namespace engine
