/*
 * Creates the engine's value objects and looks up dictionary entries. The create functions return
 * autoreleased objects, so a caller that keeps one must retain it.
 */
#include "engine/core/value.h"

namespace engine {

String* String::create(const std::string& s) {
    auto* v = new String(s);
    v->autorelease();
    return v;
}

Array* Array::create() {
    auto* a = new Array;
    a->autorelease();
    return a;
}

Dictionary* Dictionary::create() {
    auto* d = new Dictionary;
    d->autorelease();
    return d;
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second.get();
}

std::string Dictionary::stringForKey(const std::string& key) const {
    // dynamic_cast passes null through, so one test covers both cases.
    auto* s = dynamic_cast<String*>(objectForKey(key));
    return s ? s->getString() : std::string();
}

}  // namespace engine
