/*
 * Keeps decoded pictures by name within a byte budget, and decides which to drop and when to
 * decode again. addImage answers from the cache or decodes during the call, while pictures decoded
 * in the background come in through arrived; both make room, then insert. insert adds a texture's
 * size to bytes_ and erase takes it off. An entry whose screen equals screen_ stays, and
 * removeAllTextures turns the others into spares by moving that counter on. updatePrefetch passes
 * what the budget leaves to the prefetcher as its room.
 */
#include "engine/graphics/texture.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstring>

#include "engine/core/asked_names.h"
#include "engine/core/background_work.h"
#include "engine/core/log.h"
#include "engine/graphics/spans.h"
#include "engine/storage/files.h"

namespace engine {

Texture::Texture(Image image, std::string path)
    : width_(image.width), height_(image.height), pixels_(std::move(image.pixels)), path_(std::move(path)) {
    // Done before the texels are compared: fully transparent texels of different colours all
    // become zero here, and can then count as uniform.
    opaque_ = image.premultiplied ? image.opaque : span::premultiply(pixels_.data(), pixels_.size() / 4);
    // Every texel equals the next one exactly when the pixels equal themselves one texel on.
    if (pixels_.size() < 8 || memcmp(pixels_.data(), pixels_.data() + 4, pixels_.size() - 4) != 0) return;
    uniform_ = true;
    // Swapped for a new buffer, since shrinking in place could keep the old capacity. width_ and
    // height_ keep the picture's size, while byteSize becomes 4.
    PixelBytes one(pixels_.begin(), pixels_.begin() + 4);
    pixels_.swap(one);
}

// prefetcher_ is the last member declared, so the fields that arrived uses are built before it and
// destroyed after it.
TextureCache::TextureCache() : prefetcher_([this](PrefetchedPicture& picture) { arrived(picture); }) {}

// Marks the entry as the current screen's, which protects it from eviction. Clearing ahead makes
// aheadUsed count a picture once, however often it is asked for.
Texture* TextureCache::use(Entry& entry) {
    if (entry.ahead) {
        entry.ahead = false;
        ++stats_.aheadUsed;
    }
    entry.screen = screen_;
    entry.lastUse = ++clock_;
    return entry.texture.get();
}

// A spare is handed out again only if a fresh load would read the same file,
// unchanged since it was decoded.
bool TextureCache::stillCurrent(const std::string& key, const Entry& entry) const {
    const std::string& path = entry.texture->getPath();
    // The name is resolved again because a file that now comes earlier in the search paths makes
    // the spare stale, even if its own file is unchanged.
    if (entry.fromName) return Files::instance().fullPathFor(key) == path && FileStamp::of(path) == entry.stamp;
    // Made in memory: compared with its file when it came from one.
    return !entry.stamp.valid || FileStamp::of(path) == entry.stamp;
}

void TextureCache::erase(Entries::iterator it) {
    if (it->second.ahead) ++stats_.aheadUnused;
    // Read before the entry goes, since the size comes from its texture.
    bytes_ -= it->second.texture->byteSize();
    entries_.erase(it);
}

void TextureCache::evict(Entries::iterator it) {
    // Only a drop for the budget is remembered, for noteDecoded; a plain erase leaves no trace
    // here.
    if (it->second.fromName) droppedOn_[it->first] = it->second.decodedOn;
    ++stats_.evictions;
    erase(it);
}

// The current screen's pictures and those something still draws.
bool TextureCache::mustKeep(const Entry& entry) const {
    // A count of 1 is the cache's own reference.
    return entry.screen == screen_ || entry.texture->referenceCount() != 1;
}

// The spare to drop first: nobody wants it (or it is the least likely wanted),
// then the least recently used.
bool TextureCache::evictOneSpare(uint32_t after) {
    auto victim = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const Entry& e = it->second;
        // With after = 3, spares ranked 0 to 3 stay, and those ranked 4 or more, or unwanted, may
        // go. With kUnwanted, any spare may go.
        if (mustKeep(e) || (after != kUnwanted && e.rank <= after)) continue;
        // kUnwanted is the largest uint32_t, so the highest rank first also means unwanted ones
        // first.
        if (victim == entries_.end() || e.rank > victim->second.rank ||
            (e.rank == victim->second.rank && e.lastUse < victim->second.lastUse))
            victim = it;
    }
    if (victim == entries_.end()) return false;
    evict(victim);
    return true;
}

// May stop short when only kept or likelier pictures are left, so a caller that must not exceed
// the budget checks again.
void TextureCache::makeRoom(size_t bytes, uint32_t after) {
    while (bytes_ + bytes > budget_ && evictOneSpare(after)) {
    }
}

void TextureCache::trim() {
    makeRoom(0, kUnwanted);
    // Restarted, so that names that found no room before are queued again.
    updatePrefetch(true);
}

void TextureCache::trimToBudget() {
    trim();
#if defined(__GLIBC__)
    // A screen's nodes, scene files and small pictures leave the heap full of
    // holes that malloc keeps: their pages go back, on the background work.
    backgroundWork().post([] { malloc_trim(0); });
#endif
}

size_t TextureCache::getSmallPictureBytes() const {
    size_t bytes = 0;
    for (const auto& [key, entry] : entries_)
        if (entry.texture->byteSize() < kMappedPixelBytes) bytes += entry.texture->byteSize();
    return bytes;
}

TextureCache::Entry& TextureCache::insert(const std::string& key, RefPtr<Texture> texture, const FileStamp& stamp,
                                          bool fromName) {
    // The key must not be held already: replacing a texture here would leave the old one's size in
    // bytes_. Callers erase or check first.
    Entry& entry = entries_[key];
    entry.texture = std::move(texture);
    entry.stamp = stamp;
    entry.fromName = fromName;
    entry.ahead = false;
    auto wanted = wantedRank_.find(key);
    entry.rank = wanted == wantedRank_.end() ? kUnwanted : wanted->second;
    // screen_ starts at 1, so 0 matches no screen and the entry is a spare until use() marks it.
    entry.screen = 0;
    entry.decodedOn = screen_;
    entry.lastUse = 0;
    bytes_ += entry.texture->byteSize();
    return entry;
}

void TextureCache::noteDecoded(const std::string& key) {
    auto dropped = droppedOn_.find(key);
    // Counts a repeat only within one screen: a picture decoded on screen 4, dropped, and decoded
    // again on screen 5 is not counted.
    if (dropped != droppedOn_.end() && dropped->second == screen_) ++stats_.decodedAgain;
}

Texture* TextureCache::getTexture(const std::string& fileName) {
    auto it = entries_.find(fileName);
    if (it == entries_.end()) return nullptr;
    // Entries of the current screen skip the file check, because erasing one could free a texture
    // whose pointer that screen was given.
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
    // Not ready: decoded here, and not again ahead.
    if (wantedRank_.count(fileName)) {
        ++stats_.notReady;
        // Takes the name out of the queue only. If a worker already has it, arrived finds the
        // entry made here and drops the second copy.
        prefetcher_.withdraw(fileName);
    }
    std::string path = Files::instance().fullPathFor(fileName);
    if (path.empty()) {
        reportMissing("file", fileName);
        return nullptr;
    }
    // Stamped before reading: a file replaced while it is decoded is read again next time.
    const FileStamp stamp = FileStamp::of(path);
    Image image;
    std::string error;
    PngReadOptions options;
    options.premultiply = true;
    options.verifyChecksums = !isPackFile(path, Files::instance().lookup());
    if (!decodePngFile(path, image, error, options)) {
        logWarning("image %s refused: %s", fileName.c_str(), error.c_str());
        reportMissing("file", fileName);
        return nullptr;
    }
    ++stats_.decodes;
    stats_.decodedBytes += image.pixels.size();
    noteDecoded(fileName);
    // Even wanted spares give way to a picture needed now, and it is inserted even if the budget
    // is still exceeded.
    makeRoom(image.pixels.size(), kUnwanted);
    Entry& entry = insert(fileName, RefPtr<Texture>::adopt(new Texture(std::move(image), path)), stamp, true);
    Texture* texture = use(entry);
    // The new bytes shrink the room for decoding ahead; the queue itself is left as it is.
    updatePrefetch(false);
    return texture;
}

void TextureCache::arrived(PrefetchedPicture& picture) {
    auto wanted = wantedRank_.find(picture.name);
    // No longer wanted, or asked for and decoded meanwhile: the work is lost.
    if (!prefetching_ || wanted == wantedRank_.end() || entries_.count(picture.name)) {
        ++stats_.aheadUnused;
        return;
    }
    const size_t bytes = picture.image.pixels.size();
    // Only spares less likely than this picture may go, so one decoded ahead never pushes out a
    // likelier one.
    makeRoom(bytes, wanted->second);
    if (bytes_ + bytes > budget_) {
        // The current screen took the room meanwhile.
        ++stats_.aheadUnused;
        updatePrefetch(false);
        return;
    }
    ++stats_.decodedAhead;
    stats_.decodedAheadBytes += bytes;
    noteDecoded(picture.name);
    Entry& entry = insert(picture.name, RefPtr<Texture>::adopt(new Texture(std::move(picture.image), picture.path)),
                          picture.stamp, true);
    // Set after insert, which clears it. Without use(), the entry stays a spare that can be
    // evicted.
    entry.ahead = true;
    // The prefetcher gave up its reservation before calling here, and the bytes now count in
    // bytes_, so the room must be lowered to match.
    updatePrefetch(false);
}

void TextureCache::updatePrefetch(bool restart) {
    if (!prefetching_ || wanted_.empty()) return;
    std::vector<std::string> missing;
    if (restart) {
        for (const std::string& name : wanted_)
            if (!entries_.count(name)) missing.push_back(name);
        // Spares nobody wants make room for what is: the decodes ahead may take
        // all the budget leaves, and never more.
        if (!missing.empty())
            for (auto it = entries_.begin(); it != entries_.end();) {
                // Taken before evict, which invalidates the current iterator.
                auto next = std::next(it);
                if (!mustKeep(it->second) && it->second.rank == kUnwanted) evict(it);
                it = next;
            }
    }
    // The subtraction is unsigned and would wrap when pictures in use exceed the budget. With 30
    // MiB allowed and 22 held, the room is 8 MiB. It is set before want, which wakes the workers.
    prefetcher_.setRoom(bytes_ < budget_ ? budget_ - bytes_ : 0);
    if (restart) prefetcher_.want(missing, Files::instance().lookup());
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
    if (!prefetching_) return;
    wanted_.clear();
    wantedRank_.clear();
    // A repeated name keeps its first, likelier place: a, b, a gives a rank 0 and b rank 1.
    for (const std::string& name : names)
        if (!name.empty() && wantedRank_.emplace(name, static_cast<uint32_t>(wanted_.size())).second)
            wanted_.push_back(name);
    for (auto& [key, entry] : entries_) {
        auto it = wantedRank_.find(key);
        entry.rank = it == wantedRank_.end() ? kUnwanted : it->second;
    }
    // updatePrefetch returns at once for an empty list, so the old queue is cleared here.
    if (wanted_.empty()) prefetcher_.want({}, {});
    updatePrefetch(true);
}

void TextureCache::setPrefetching(bool on) {
    prefetching_ = on;
    // Switching on starts nothing by itself, as the list stays empty until the next prefetch().
    if (on) return;
    wanted_.clear();
    wantedRank_.clear();
    for (auto& [key, entry] : entries_) entry.rank = kUnwanted;
    prefetcher_.reset();
}

bool TextureCache::isPrefetchPending() const { return !prefetcher_.idle(); }

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (!texture) return;
    if (auto it = entries_.find(key); it != entries_.end()) {
        // Adding the same texture again only marks it as used; its bytes are already counted.
        if (it->second.texture.get() == texture) {
            use(it->second);
            return;
        }
        erase(it);
    }
    makeRoom(texture->byteSize(), kUnwanted);
    // A texture with an empty path gets an invalid stamp, which stillCurrent accepts without
    // looking at a file.
    use(insert(key, RefPtr<Texture>(texture), FileStamp::of(texture->getPath()), false));
    updatePrefetch(false);
}

void TextureCache::removeAllTextures() {
    // Moved on before trimming, or mustKeep would still hold on to the screen being left.
    ++screen_;
    trim();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        // Unlike eviction, this also drops the current screen's pictures if the cache alone holds
        // them, and does not count them as evictions.
        if (it->second.texture->referenceCount() == 1) erase(it);
        it = next;
    }
    updatePrefetch(false);
}

void TextureCache::removeTextureForKey(const std::string& fileName) {
    if (auto it = entries_.find(fileName); it != entries_.end()) erase(it);
    updatePrefetch(false);
}

std::vector<std::string> TextureCache::getKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) keys.push_back(key);
    return keys;
}

void TextureCache::purge() {
    // Ends the prefetcher's session, so a decode still running is discarded when it comes back.
    prefetcher_.reset();
    wanted_.clear();
    wantedRank_.clear();
    entries_.clear();
    droppedOn_.clear();
    // Clearing the map bypasses erase, so the total is reset by hand.
    bytes_ = 0;
}

void TextureCache::setByteBudget(size_t bytes) {
    budget_ = bytes;
    // A smaller budget drops spares at once, and a larger one lets waiting pictures be decoded.
    trim();
}

}  // namespace engine
