#include "engine/render/texture.h"

#include <sys/stat.h>

#include "engine/core/asked_names.h"
#include "engine/core/log.h"
#include "engine/render/raster.h"
#include "engine/storage/files.h"

namespace engine {

Texture::Texture(Image image, std::string path)
    : width_(image.width), height_(image.height), pixels_(std::move(image.pixels)), path_(std::move(path)) {
    opaque_ = image.premultiplied ? image.opaque : span::premultiply(pixels_.data(), pixels_.size() / 4);
}

namespace {

// A file of the app's own pack: below the pack's root, not in the writable
// folder, and not reached through "..". Only these skip the PNG checksums.
bool isPackFile(const std::string& path) {
    const Files& files = Files::instance();
    const std::string& root = files.getRootPath();
    const std::string& writable = files.getWritablePath();
    return !root.empty() && path.starts_with(root) && (writable.empty() || !path.starts_with(writable)) &&
           path.find("/..") == std::string::npos;
}

}  // namespace

TextureCache::FileStamp TextureCache::FileStamp::of(const std::string& path) {
    FileStamp s;
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.valid = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::use(Entry& entry) {
    entry.screen = screen_;
    entry.lastUse = ++clock_;
    return entry.texture.get();
}

// A spare is handed out again only if a fresh load would read the same file,
// unchanged since it was decoded.
bool TextureCache::stillCurrent(const std::string& key, const Entry& entry) const {
    const std::string& path = entry.texture->getPath();
    if (entry.fromName) return Files::instance().fullPathFor(key) == path && FileStamp::of(path) == entry.stamp;
    // Made in memory: compared with its file when it came from one.
    return !entry.stamp.valid || FileStamp::of(path) == entry.stamp;
}

void TextureCache::erase(std::map<std::string, Entry>::iterator it) {
    bytes_ -= it->second.texture->byteSize();
    entries_.erase(it);
}

bool TextureCache::evictOneSpare() {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const Entry& e = it->second;
        if (e.screen == screen_ || e.texture->referenceCount() != 1) continue;
        if (oldest == entries_.end() || e.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (oldest == entries_.end()) return false;
    erase(oldest);
    ++stats_.evictions;
    return true;
}

void TextureCache::makeRoom(size_t bytes) {
    while (bytes_ + bytes > budget_ && evictOneSpare()) {
    }
}

void TextureCache::trimToBudget() { makeRoom(0); }

Texture* TextureCache::getTexture(const std::string& fileName) {
    auto it = entries_.find(fileName);
    if (it == entries_.end()) return nullptr;
    if (it->second.screen != screen_ && !stillCurrent(it->first, it->second)) {
        erase(it);
        return nullptr;
    }
    ++stats_.hits;
    return use(it->second);
}

Texture* TextureCache::addImage(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    // A picture of the writable folder (a captured photo) is not one of the pack's.
    if (asked::isOn()) {
        const std::string& writable = Files::instance().getWritablePath();
        if (writable.empty() || fileName.rfind(writable, 0) != 0) asked::note(AskedKind::Image, fileName);
    }
    if (Texture* t = getTexture(fileName)) return t;
    std::string path = Files::instance().fullPathFor(fileName);
    if (path.empty()) {
        reportMissing("file", fileName);
        return nullptr;
    }
    // Stamped before reading: a file replaced while it is decoded is read again next time.
    const FileStamp stamp = FileStamp::of(path);
    Image image;
    std::string error;
    const PngReadOptions options{.premultiply = true, .verifyChecksums = !isPackFile(path)};
    if (!decodePngFile(path, image, error, options)) {
        logWarning("image %s refused: %s", fileName.c_str(), error.c_str());
        reportMissing("file", fileName);
        return nullptr;
    }
    ++stats_.decodes;
    stats_.decodedBytes += image.pixels.size();
    makeRoom(image.pixels.size());
    Entry& entry = entries_[fileName];
    entry.texture = RefPtr<Texture>::adopt(new Texture(std::move(image), path));
    entry.stamp = stamp;
    entry.fromName = true;
    bytes_ += entry.texture->byteSize();
    return use(entry);
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (!texture) return;
    if (auto it = entries_.find(key); it != entries_.end()) {
        if (it->second.texture.get() == texture) {
            use(it->second);
            return;
        }
        erase(it);
    }
    makeRoom(texture->byteSize());
    Entry& entry = entries_[key];
    entry.texture = texture;
    entry.stamp = FileStamp::of(texture->getPath());
    entry.fromName = false;
    bytes_ += texture->byteSize();
    use(entry);
}

void TextureCache::removeAllTextures() {
    ++screen_;
    trimToBudget();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        if (it->second.texture->referenceCount() == 1) erase(it);
        it = next;
    }
}

void TextureCache::removeTextureForKey(const std::string& fileName) {
    if (auto it = entries_.find(fileName); it != entries_.end()) erase(it);
}

std::vector<std::string> TextureCache::getKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) keys.push_back(key);
    return keys;
}

void TextureCache::purge() {
    entries_.clear();
    bytes_ = 0;
}

void TextureCache::setByteBudget(size_t bytes) {
    budget_ = bytes;
    trimToBudget();
}

}  // namespace engine
