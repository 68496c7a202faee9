#pragma once
// Input events and listeners: one-by-one touches, keys, acceleration, physics contacts.
#include <functional>
#include <set>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

class EventDispatcher;
class Node;
class PhysicsContact;
struct TestAccess;  // the tests' view of the engine's internals (tests/support/engine_internals.h)

// One finger. Locations are in design coordinates (origin bottom left).
class Touch {
public:
    Touch(int id, Vec2 location) : id_(id), location_(location), start_(location), previous_(location) {}
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getPreviousLocation() const { return previous_; }
    void moveTo(Vec2 p) {
        previous_ = location_;
        location_ = p;
    }

private:
    int id_;
    Vec2 location_, start_, previous_;
};

// Passed to every handler; a handler may stop it reaching later listeners.
class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

// Key codes the hosts deliver.
enum class KeyCode : int {
    None = 0,
    Back = 6,  // the device back key; also Escape on a desktop
    Backspace = 7,
    Enter = 35,
    Space = 59,
};

// Whether code is the back key (a device's back, or Backspace on a desktop).
inline bool isBackKey(KeyCode code) { return code == KeyCode::Back || code == KeyCode::Backspace; }

struct Acceleration {
    double x = 0, y = 0, z = 0, timestamp = 0;
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Acceleration, PhysicsContact };
    explicit EventListener(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // Whether the dispatcher holds it (from being added until it is removed).
    bool isRegistered() const { return registered_; }

private:
    friend class EventDispatcher;
    friend struct TestAccess;
    // Managed by the dispatcher. A scene-graph listener belongs to its node and
    // a fixed-priority one may have an owner; either is held weakly, and the
    // listener is dropped once that node is destroyed.
    WeakRef<Node> node_;   // scene-graph priority: the node it belongs to
    WeakRef<Node> owner_;  // fixed priority: removed when this node goes
    bool hasOwner_ = false;
    int fixedPriority_ = 0;  // 0 means scene-graph priority
    bool registered_ = false;
    bool removed_ = false;
    bool paused_ = false;  // pauseEventListenersForTarget: delivers nothing
    uint64_t order_ = 0;
    Type type_;
    bool enabled_ = true;
};

// Touches one at a time: a listener claims a touch by returning true from
// onTouchBegan and then receives its moves, end or cancel.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    // When set, a claimed touch reaches no later listener.
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    friend struct TestAccess;
    std::set<int> claimed_;  // ids of the touches this listener holds
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventListenerAcceleration : public EventListener {
public:
    static EventListenerAcceleration* create(std::function<void(Acceleration*, Event*)> fn);
    EventListenerAcceleration() : EventListener(Type::Acceleration) {}
    std::function<void(Acceleration*, Event*)> onAcceleration;
};

// Physics contact callbacks. The physics world reports no contacts of its own
// (nothing in the game simulates); the listener exists so scenes can bind it.
class EventListenerPhysicsContact : public EventListener {
public:
    static EventListenerPhysicsContact* create();
    EventListenerPhysicsContact() : EventListener(Type::PhysicsContact) {}
    std::function<bool(PhysicsContact&)> onContactBegin;
    std::function<bool(PhysicsContact&)> onContactPreSolve;
    std::function<void(PhysicsContact&)> onContactPostSolve;
};

}  // namespace engine
