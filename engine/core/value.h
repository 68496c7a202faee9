#pragma once
// Engine value objects: a string, an array and a dictionary of reference-counted
// values. The bridge to the Java side hands parameters to the game as these.
#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class String : public Ref {
public:
    static String* create(const std::string& s);
    explicit String(std::string s) : value_(std::move(s)) {}
    const std::string& getString() const { return value_; }

private:
    std::string value_;
};

class Array : public Ref {
public:
    static Array* create();
    void addObject(Ref* object) { items_.emplace_back(object); }
    size_t count() const { return items_.size(); }
    // The element at i, or null when out of range.
    Ref* getObjectAtIndex(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }

private:
    std::vector<RefPtr<Ref>> items_;
};

class Dictionary : public Ref {
public:
    static Dictionary* create();
    // Stores object under key (retained), replacing what was there.
    void setObject(Ref* object, const std::string& key) { items_[key] = object; }
    // The value under key, or null.
    Ref* objectForKey(const std::string& key) const;
    // The value under key as text, or "" when it is absent or not a String.
    std::string stringForKey(const std::string& key) const;
    const std::map<std::string, RefPtr<Ref>>& items() const { return items_; }
    size_t count() const { return items_.size(); }

private:
    std::map<std::string, RefPtr<Ref>> items_;
};

}  // namespace engine
