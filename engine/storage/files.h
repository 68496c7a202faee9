#pragma once
// File lookup for the asset pack (a root folder plus search paths below it)
// and the writable folder where the settings store, downloads and captured
// photos live. Main thread only.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Files {
public:
    // The lookup fullPathFor makes, as a value that another thread may use (a
    // worker decoding ahead): the root, the search paths and the writable
    // folder as they were when it was taken.
    struct Lookup {
        std::string root;
        std::vector<std::string> searchPaths;
        std::string writable;
        // As Files::fullPathFor.
        std::string fullPathFor(const std::string& name) const;
    };

    // The current engine context's (engine/context.h).
    static Files& instance();

    // The asset pack's root folder; relative names are looked up below it first.
    // "" (the start state) means the current folder.
    void setRootPath(const std::string& dir);
    // The root as set, ending with "/" unless it is "".
    const std::string& getRootPath() const { return root_; }
    // Appends a folder to search after the root: relative to the root, or
    // absolute as it is. A folder already in the list is not added twice.
    void addSearchPath(const std::string& name);
    // The search folders in lookup order, as they were added (the root itself not included).
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The full path of an existing regular file: an absolute name as it is;
    // otherwise root/name, then root/<each search path>/name in order. "" when none.
    std::string fullPathFor(const std::string& name) const;
    // The lookup as it is now.
    Lookup lookup() const { return {root_, searchPaths_, writable_}; }
    // Whether fullPathFor finds the file.
    bool exists(const std::string& name) const;
    // The whole content of the file that fullPathFor finds. nullopt when it is
    // missing, unreadable, or larger than maxBytes (that last one is logged).
    // Callers report a missing file themselves.
    std::optional<std::string> readFile(const std::string& name, size_t maxBytes) const;

    // The folder for everything the game writes (a relative one is taken from the
    // current folder and kept absolute); created (with its parents) if needed,
    // and rid of the temporary files that killed runs left in it (see
    // removeStaleTemporaryFiles). Returns false, with a log line, when it
    // cannot be created; "" clears it.
    bool setWritablePath(const std::string& dir);
    // The writable folder ending with "/", or "" before setWritablePath.
    const std::string& getWritablePath() const { return writable_; }

    // Back to the start state: no root, no search paths, no writable folder.
    void resetForTests();

private:
    friend class Context;
    Files() = default;
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
};

}  // namespace engine
