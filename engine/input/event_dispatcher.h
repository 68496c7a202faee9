#pragma once
// Routes input to listeners.
//
// Order: fixed priorities below 0 (lowest first), then scene-graph listeners
// (the top-most drawn node first), then fixed priorities above 0. A scene-graph
// listener takes part only while its node is in the running scene.
#include <vector>

#include "engine/input/events.h"

namespace engine {

class EventDispatcher {
public:
    // The current engine context's event dispatcher (engine/context.h).
    static EventDispatcher& instance();

    // Registers listener for node's lifetime; ordered by where node is drawn.
    // The dispatcher holds the node weakly: once it is destroyed the listener
    // is never delivered to again, and is let go at the next dispatch.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers with a fixed priority (not 0). If owner is given, the listener
    // is dropped when owner is destroyed, so it never outlives its handlers.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner = nullptr);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    // Removes every listener (safe during dispatch: nothing further is delivered).
    void removeAllEventListeners();
    // Pauses the listeners that belong to node (scene-graph priority) or are
    // owned by it (fixed priority), and with recursive those of its descendants
    // too: until resumed they receive no new touch, move, key or tilt; a touch
    // they hold still ends or is cancelled with them, so that none sticks.
    // Listeners added later are not paused.
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    // Undoes pauseEventListenersForTarget for the same node (and descendants).
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    size_t listenerCount() const;

    // While disabled (a scene fade is running) nothing is delivered.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    // Delivers one touch event; the touch object must live until it ends.
    void dispatchTouch(TouchPhase phase, Touch* touch);
    void dispatchKey(KeyCode code, bool pressed);
    void dispatchAcceleration(const Acceleration& a);

    // The root whose drawing order decides scene-graph priority (the running scene).
    void setSceneRoot(Node* root);

private:
    friend struct TestAccess;
    std::vector<EventListener*> ordered(EventListener::Type type);
    void add(EventListener* l);
    static void unregister(EventListener& l);
    // Whether the node a listener belongs to, or its owner, has been destroyed.
    static bool orphaned(const EventListener& l);
    static bool deliverable(const EventListener& l, bool endOfTouch = false);
    // Drops the listeners removed, and those of destroyed nodes (kept while a dispatch runs).
    void purge();
    void setPaused(Node* node, bool recursive, bool paused);

    std::vector<RefPtr<EventListener>> listeners_;
    bool enabled_ = true;
    int dispatching_ = 0;
    Node* root_ = nullptr;
    uint64_t nextOrder_ = 0;
};

}  // namespace engine
