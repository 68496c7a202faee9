#include "engine/storage/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/storage/temporary_file.h"

namespace engine {
namespace {

// stat follows symbolic links, so a link to a regular file counts, while a folder of that name
// does not.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Stops at one character so that "/" survives; "img//" becomes "img", which lets the duplicate
// check match both spellings.
std::string withoutTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The full path of name: as it is when absolute, else below root, then below each search path.
std::string findFile(const std::string& root, const std::vector<std::string>& searchPaths, const std::string& name) {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    std::string candidate = root + name;
    if (isRegularFile(candidate)) return candidate;
    for (const std::string& folder : searchPaths) {
        std::string base = folder.front() == '/' ? folder : root + folder;
        if (base.back() != '/') base += '/';
        candidate = base + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

}  // namespace

void Files::setRootPath(const std::string& dir) {
    root_ = dir;
    if (!root_.empty() && root_.back() != '/') root_ += '/';
}

void Files::addSearchPath(const std::string& name) {
    std::string folder = withoutTrailingSlashes(name);
    // The root is always searched first; "" or "." as a search path adds nothing.
    if (folder.empty() || folder == ".") return;
    if (std::find(searchPaths_.begin(), searchPaths_.end(), folder) != searchPaths_.end()) return;
    searchPaths_.push_back(folder);
}

std::string Files::Lookup::fullPathFor(const std::string& name) const { return findFile(root, searchPaths, name); }

std::string Files::fullPathFor(const std::string& name) const { return findFile(root_, searchPaths_, name); }

bool Files::exists(const std::string& name) const { return !fullPathFor(name).empty(); }

std::optional<std::string> Files::readFile(const std::string& name, size_t maxBytes) const {
    std::string path = fullPathFor(name);
    if (path.empty()) return std::nullopt;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        logWarning("cannot read %s: %s", path.c_str(), strerror(errno));
        return std::nullopt;
    }
    struct stat st;
    // Refuses a large file before reading any of it; if fstat fails, the loop below still enforces
    // the cap.
    if (fstat(fileno(f), &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        logWarning("file %s refused: %lld bytes, over the %zu-byte limit", name.c_str(),
                   static_cast<long long>(st.st_size), maxBytes);
        fclose(f);
        return std::nullopt;
    }
    // Read one byte past the cap so that a file growing after fstat is still refused.
    std::string text;
    char buf[64 * 1024];
    bool tooBig = false;
    bool failed = false;
    while (true) {
        size_t n = fread(buf, 1, sizeof buf, f);
        if (n == 0) {
            // fread returns 0 both at the end and on an error; ferror separates them, so a partial
            // text is not returned as whole.
            failed = ferror(f) != 0;
            break;
        }
        // With a cap of 100000, reads of 65536 and 34464 bytes just fit; one more byte is refused.
        if (text.size() + n > maxBytes) {
            tooBig = true;
            break;
        }
        text.append(buf, n);
    }
    fclose(f);
    if (tooBig) {
        logWarning("file %s refused: over the %zu-byte limit", name.c_str(), maxBytes);
        return std::nullopt;
    }
    if (failed) {
        logWarning("cannot read %s: read error", path.c_str());
        return std::nullopt;
    }
    return text;
}

bool Files::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        writable_.clear();
        return false;
    }
    // Absolute, so that a file the game writes there and loads again (a photo) is
    // never taken for a name inside the asset pack.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    writable_ = (ec ? std::filesystem::path(dir) : absolute.lexically_normal()).string();
    if (writable_.back() != '/') writable_ += '/';
    std::filesystem::create_directories(writable_, ec);
    if (!std::filesystem::is_directory(writable_, ec)) {
        logWarning("writable folder %s cannot be created", writable_.c_str());
        return false;
    }
    // What a killed run was writing when it ended is of no use to anyone.
    if (size_t n = removeStaleTemporaryFiles(writable_))
        log("writable folder: removed %zu temporary file(s) that an earlier run left", n);
    return true;
}

void Files::resetForTests() {
    root_.clear();
    searchPaths_.clear();
    writable_.clear();
}

}  // namespace engine
