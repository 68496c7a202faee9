#pragma once
// A file written whole and then put in place. The bytes go to a temporary
// file beside the destination, ".<name>.XXXXXX.part" (created exclusively,
// mode 0600), which stays locked (flock) while it is open; commit() flushes it
// to disk and renames it over the destination, so readers see the old file or
// the new one, never a part. A process killed meanwhile leaves its temporary
// file behind, unlocked: removeStaleTemporaryFiles() takes those away.
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

class TemporaryFile {
public:
    // Creates the temporary file for destination, whose folder must exist; on
    // failure ok() is false and error() says why.
    explicit TemporaryFile(std::string destination);
    // Removes the temporary file unless it was committed.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool ok() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }
    // The temporary file's path ("" when none); another writer may reopen it by name.
    const std::string& path() const { return path_; }
    const std::string& destination() const { return destination_; }
    // The open stream for writing; null unless ok().
    FILE* stream() const { return file_; }

    // Flushes the bytes to disk and renames the file over the destination.
    // False with the reason when it cannot; the temporary file is then removed
    // and the destination is as it was.
    bool commit(std::string& error);
    // The same, but never replaces a file already at the destination: false
    // then, with the reason "the file exists" (a saved photo is never overwritten).
    bool commitAsNew(std::string& error);
    // Removes the temporary file now (nothing when already committed or removed).
    void discard();

private:
    bool commitWith(bool replace, std::string& error);

    std::string destination_;
    std::string path_;
    std::string error_;
    FILE* file_ = nullptr;
};

// Whether a file name has the form of a temporary file: "." + name + "." + six
// letters or digits + ".part".
bool isTemporaryFileName(std::string_view name);

// Removes the temporary files in folder (not below it) that no process holds
// open: regular files of this user named as isTemporaryFileName says, left by
// a process that ended before committing, and only those for a destination
// whose name starts with destinationPrefix (in a folder others write to, the
// gallery, only our own names). Returns how many were removed.
size_t removeStaleTemporaryFiles(const std::string& folder, std::string_view destinationPrefix = "");

}  // namespace engine
