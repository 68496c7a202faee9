#pragma once
// The persistent key-value store of bool, integer and string values, kept in
// one SQLite database in the writable folder (in the browser build, the
// browser's local storage: engine/storage/settings_file.h). Reads come from an in-memory
// copy (the game reads "touchState" on every touch); every write goes to the
// copy and straight through to the database. Until open() succeeds, and after
// close(), the store works in memory only. Main thread only.
//
// Values keep the type they were written with. Reading with another type
// converts: bool -> int 0/1, string "true"/"false"; int -> bool (non-zero),
// decimal string; string -> bool ("true"/"false" in any case, or an integer,
// non-zero meaning true), int (a whole decimal integer, surrounding blanks
// allowed, within int range). A string that does not convert gives the default.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/storage/settings_file.h"

namespace engine {

class SettingsStore {
public:
    // The current engine context's (engine/context.h).
    static SettingsStore& instance();

    // Opens (or creates) the database file and loads its values, replacing
    // what the store held. A corrupt file is renamed aside ("<path>.corrupt",
    // numbered if taken) and a fresh one made; a file or folder that cannot be
    // written leaves the store in memory for the process. Every such case is
    // logged. Returns whether the file database is in use.
    bool open(const std::string& databasePath);
    // Closes the database; the values stay readable and writable in memory.
    void close();
    // Closes any database and forgets every value: the store works in memory
    // for the process, and says nothing (for a host that has said why).
    void openInMemory();
    // Whether writes currently go to a database file.
    bool isPersistent() const { return file_ != nullptr; }
    // The database file in use, or "" when in memory.
    const std::string& databasePath() const { return path_; }

    // Reads return def when the key is absent or does not convert (see above).
    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    // Whether the key has a value of any type.
    bool contains(const std::string& key) const { return values_.count(key) != 0; }

    // Writes are on disk, safe from a killed process, when they return; each is
    // recorded as a "setting" trace event with its typed value.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // Closes any database and forgets every value (tests start in memory).
    void clearForTests();

private:
    friend class Context;
    SettingsStore();
    ~SettingsStore();
    void persist(const std::string& key, const SettingsValue& value);

    SettingsValues values_;
    std::unique_ptr<SettingsFile> file_;
    std::string path_;
    bool writeFailing_ = false;
};

}  // namespace engine
