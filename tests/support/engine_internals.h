#pragma once
// The tests' view of the engine's internals: what the engine keeps to itself
// but a test must see to tell a fault apart (a node's list of actions, the
// frame an action was run in, the listeners the dispatcher still holds). The
// engine names this struct as a friend of those classes; nothing else does.
#include <cstddef>
#include <vector>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/action_base.h"
#include "engine/scene/node.h"

namespace engine {

struct TestAccess {
    // The actions the action manager advances for the node, finished ones until they are swept.
    static const std::vector<RefPtr<Action>>& actions(const Node& node) { return node.actions_; }
    // The frame runAction was called in (-1 before it is run).
    static long long startFrame(const Action& action) { return action.startFrame_; }
    // Every listener the dispatcher holds, those removed or orphaned but not yet let go included.
    static size_t listenersHeld(const EventDispatcher& dispatcher) { return dispatcher.listeners_.size(); }
};

}  // namespace engine
