#include "engine/storage/settings_store.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/storage/settings_file.h"

namespace engine {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// A whole decimal integer with an optional sign.
bool parseInteger(std::string_view s, long long& out) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool fitsInt(long long v) { return v >= INT_MIN && v <= INT_MAX; }

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() = default;

bool SettingsStore::open(const std::string& databasePath) {
    close();
    values_.clear();
    writeFailing_ = false;
    file_ = SettingsFile::open(databasePath, values_);
    if (file_) path_ = databasePath;
    return file_ != nullptr;
}

void SettingsStore::close() {
    file_.reset();
    path_.clear();
}

void SettingsStore::openInMemory() {
    close();
    values_.clear();
    writeFailing_ = false;
}

void SettingsStore::clearForTests() { openInMemory(); }

bool SettingsStore::getBool(const std::string& key, bool def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const SettingsValue& e = it->second;
    if (e.kind != SettingsValue::Kind::Text) return e.number != 0;
    std::string_view s = trimmed(e.text);
    if (equalsIgnoringCase(s, "true")) return true;
    if (equalsIgnoringCase(s, "false")) return false;
    long long n = 0;
    return parseInteger(s, n) ? n != 0 : def;
}

int SettingsStore::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const SettingsValue& e = it->second;
    long long n = e.number;
    if (e.kind == SettingsValue::Kind::Text && !parseInteger(e.text, n)) return def;
    return fitsInt(n) ? static_cast<int>(n) : def;
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const SettingsValue& e = it->second;
    switch (e.kind) {
        case SettingsValue::Kind::Bool:
            return e.number ? "true" : "false";
        case SettingsValue::Kind::Int:
            return std::to_string(e.number);
        case SettingsValue::Kind::Text:
            return e.text;
    }
    return def;
}

void SettingsStore::setBool(const std::string& key, bool value) {
    SettingsValue& e = values_[key];
    e = SettingsValue{SettingsValue::Kind::Bool, value ? 1 : 0, {}};
    persist(key, e);
    trace::emit("setting", {{"key", key}, {"value", value}});
}

void SettingsStore::setInt(const std::string& key, int value) {
    SettingsValue& e = values_[key];
    e = SettingsValue{SettingsValue::Kind::Int, value, {}};
    persist(key, e);
    trace::emit("setting", {{"key", key}, {"value", value}});
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    SettingsValue& e = values_[key];
    e = SettingsValue{SettingsValue::Kind::Text, 0, value};
    persist(key, e);
    trace::emit("setting", {{"key", key}, {"value", value}});
}

void SettingsStore::persist(const std::string& key, const SettingsValue& value) {
    if (!file_) return;
    std::string why;
    if (file_->write(key, value, why)) {
        if (writeFailing_) logInfo("settings: writes to %s work again", path_.c_str());
        writeFailing_ = false;
        return;
    }
    // The value stays in memory; one line per run of failures, not one per touch.
    if (!writeFailing_)
        logWarning("settings: cannot write \"%s\" to %s (%s); kept in memory", key.c_str(), path_.c_str(), why.c_str());
    writeFailing_ = true;
}

}  // namespace engine
