#pragma once
// The message bridge to the Java side: named JSON messages out through
// SendMessageWithParams, answers routed to callbacks registered by name.
#include <jansson.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class Node;
}

// A registered callback: runs on its target (weakly held) with the converted parameters.
using NDKSelector = std::function<void(engine::Node* target, engine::Ref* data)>;

class NDKCallbackNode {
public:
    NDKCallbackNode(NDKSelector selector, std::string name, std::string group, engine::Node* target);
    NDKSelector getSelector() const { return selector_; }
    std::string getName() const { return name_; }
    std::string getGroup() const { return group_; }
    // The target, or null once it has been destroyed.
    engine::Node* getTarget() const { return target_.get(); }

private:
    NDKSelector selector_;
    std::string name_;
    std::string group_;
    engine::WeakRef<engine::Node> target_;
};

class NDKHelper {
public:
    // Appends a registration to the end of the list.
    static void AddSelector(const char* groupName, const char* name, NDKSelector selector, engine::Node* target);
    // Removes every registration of the group.
    static void RemoveSelectorsInGroup(const char* groupName);
    // Removes registration index by moving the last one into its place.
    static void RemoveAtIndex(int index);
    static void PrintSelectorList();
    // Routes one incoming message (name and params may be null).
    static void HandleMessage(json_t* methodName, json_t* methodParams);
    // Engine values to JSON (new reference, or null for anything else).
    static json_t* GetJsonFromObject(engine::Ref* object);
    // JSON to engine values (autoreleased, or null); every number becomes text.
    static engine::Ref* GetObjectFromJson(json_t* json);
    // The registrations, in order.
    static const std::vector<NDKCallbackNode>& selectors();
    static void clearForTests();
};

// Sends a message to the Java side; params (a Dictionary, Array or String) may be null.
void SendMessageWithParams(const std::string& methodName, engine::Ref* params);
