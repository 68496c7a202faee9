#include "engine/storage/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace engine {
namespace {

constexpr std::string_view kSuffix = ".part";
constexpr size_t kRandomLetters = 6;  // mkstemps' XXXXXX
constexpr int kCreateAttempts = 8;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int lockExclusively(int fd, int flags) {
    int rc;
    do {
        rc = flock(fd, LOCK_EX | flags);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Renames from over to, or with replace false only where to does not exist yet
// (atomically where the file system can; else by a link, which fails on an
// existing name too, and the removal of the old name).
bool moveIntoPlace(const std::string& from, const std::string& to, bool replace) {
    if (replace) return rename(from.c_str(), to.c_str()) == 0;
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

TemporaryFile::TemporaryFile(std::string destination) : destination_(std::move(destination)) {
    namespace fs = std::filesystem;
    const fs::path dest(destination_);
    if (destination_.empty() || !dest.has_filename()) {
        error_ = "no destination file name";
        return;
    }
    const fs::path dir = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
    // Same folder, so the final rename stays on one file system and is atomic.
    const std::string pattern = (dir / ("." + dest.filename().string() + ".XXXXXX.part")).string();
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = pattern;
        const int fd = mkostemps(name.data(), static_cast<int>(kSuffix.size()), O_CLOEXEC);
        if (fd < 0) {
            error_ = "cannot create a temporary file in " + dir.string() + ": " + strerror(errno);
            return;
        }
        // Locked for as long as it is open, so that a launch's sweep leaves it
        // alone. A sweep may have taken the file between its creation and the
        // lock: then the name no longer leads to it, and another is made.
        struct stat opened, named;
        if (lockExclusively(fd, 0) != 0 || fstat(fd, &opened) != 0 || lstat(name.c_str(), &named) != 0 ||
            !sameFile(opened, named)) {
            close(fd);
            continue;
        }
        file_ = fdopen(fd, "wb");
        if (!file_) {
            error_ = std::string("cannot write a temporary file in ") + dir.string() + ": " + strerror(errno);
            unlink(name.c_str());
            close(fd);
            return;
        }
        path_ = std::move(name);
        return;
    }
    error_ = "cannot create a temporary file in " + dir.string() + ": it keeps being removed";
}

TemporaryFile::~TemporaryFile() { discard(); }

bool TemporaryFile::commit(std::string& error) { return commitWith(true, error); }

bool TemporaryFile::commitAsNew(std::string& error) { return commitWith(false, error); }

bool TemporaryFile::commitWith(bool replace, std::string& error) {
    if (!file_) {
        error = error_.empty() ? "the temporary file is closed" : error_;
        return false;
    }
    // On disk before the rename, so that a crash cannot leave a renamed but empty file.
    if (fflush(file_) != 0 || fsync(fileno(file_)) != 0) {
        error = std::string("could not write the file: ") + strerror(errno);
        discard();
        return false;
    }
    if (!moveIntoPlace(path_, destination_, replace)) {
        error = errno == EEXIST ? std::string("the file exists")
                                : std::string("could not move the file into place: ") + strerror(errno);
        discard();
        return false;
    }
    path_.clear();
    // The bytes are flushed and synced: a failing close loses nothing.
    fclose(file_);
    file_ = nullptr;
    return true;
}

void TemporaryFile::discard() {
    // Removed while still locked, so that no sweep meets it half gone.
    if (!path_.empty()) unlink(path_.c_str());
    path_.clear();
    if (file_) fclose(file_);
    file_ = nullptr;
}

bool isTemporaryFileName(std::string_view name) {
    // "." + at least one character + "." + XXXXXX + ".part"
    const size_t tail = 1 + kRandomLetters + kSuffix.size();
    if (name.size() < 2 + tail || name.front() != '.' || name.substr(name.size() - kSuffix.size()) != kSuffix)
        return false;
    const std::string_view letters = name.substr(name.size() - kSuffix.size() - kRandomLetters, kRandomLetters);
    for (char c : letters)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return name[name.size() - tail] == '.';
}

size_t removeStaleTemporaryFiles(const std::string& folder, std::string_view destinationPrefix) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    const int dirFd = dirfd(dir);
    size_t removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!isTemporaryFileName(name) ||
            std::string_view(name + 1).substr(0, destinationPrefix.size()) != destinationPrefix)
            continue;
        // Opened without following a link, and only a regular file of ours.
        const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened, named;
        // A lock that cannot be taken belongs to a writer still at work.
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
            lockExclusively(fd, LOCK_NB) == 0 && fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(opened, named) && unlinkat(dirFd, name, 0) == 0)
            ++removed;
        close(fd);
    }
    closedir(dir);
    return removed;
}

}  // namespace engine
