#pragma once
// Textures (decoded images held for drawing) and the cache that owns them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/graphics/image.h"
#include "engine/graphics/texture_prefetch.h"

namespace engine {

class Texture : public Ref {
public:
    // Takes the decoded image; pixels are kept premultiplied for blending. A
    // picture of one colour throughout (a full-screen shade) keeps one texel.
    explicit Texture(Image image, std::string path);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in design units (one pixel is one unit).
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // Premultiplied RGBA, rows top to bottom; the one texel of a uniform texture.
    const uint8_t* data() const { return pixels_.data(); }
    // Bytes of pixel memory held.
    size_t byteSize() const { return pixels_.size(); }
    // Whether every texel has the same colour (data() then holds just that one).
    bool isUniform() const { return uniform_; }
    const std::string& getPath() const { return path_; }
    // Whether every pixel is fully opaque (lets the renderer skip blending).
    bool isOpaque() const { return opaque_; }

private:
    int width_, height_;
    PixelBytes pixels_;
    std::string path_;
    bool opaque_ = true;
    bool uniform_ = false;
};

// Decoded pictures by file name, kept across screens within a byte budget.
//
// A texture that a screen asked for stays cached until the next screen is
// built (removeAllTextures), as a pointer from addImage always has. After that
// it is a spare: kept while the cache's bytes are within the budget and
// checked against its file before it is handed out again, so a file replaced
// on disk (a new download, a new capture) is decoded afresh.
//
// Decoding ahead: prefetch() names the pictures the coming screens will ask
// for, likeliest first. They are decoded on the engine's background work as
// far as they fit in the budget beside what must stay, and handed to the
// cache on the main thread; when room is needed, spares nobody wants go
// first (least recently used first), then the wanted ones, least likely
// first. See docs/rendering.md.
class TextureCache {
public:
    // The current engine context's (engine/context.h).
    static TextureCache& instance();

    // The texture for an image file found through the search paths, loading it on
    // first use. Null (logged, and a `missing` event) if absent or refused. The
    // pointer stays valid at least until the next removeAllTextures.
    Texture* addImage(const std::string& fileName);
    // Adds a texture made in memory under a key (captures, downloaded pictures, tests).
    void addTexture(const std::string& key, Texture* texture);
    // The cached texture under a key, or null; a spare is checked against its file first.
    Texture* getTexture(const std::string& fileName);
    // What every screen calls when it is built: every texture becomes a spare,
    // kept within the budget for the screens that ask for it again.
    void removeAllTextures();
    // Drops every texture nothing else uses, spares included, at once.
    void removeUnusedTextures();
    // Drops one texture, by file name.
    void removeTextureForKey(const std::string& fileName);
    // Forgets every texture at once, spares included, and whatever is being
    // decoded ahead (a relaunch, tests).
    void purge();
    // Drops spares nothing uses until the cache is within its budget, and lets
    // the decoding ahead use the room that made. The stage calls it when a scene
    // change has finished and the old scene is gone: the heap memory that scene
    // freed is handed back to the system too, off the frame.
    void trimToBudget();

    // The pictures the coming screens will ask for, likeliest first, replacing
    // the list before. What is not cached is decoded ahead, as far as it fits;
    // nothing is reported from there: a missing or refused picture is reported
    // when a screen asks for it, as always. Does nothing while prefetching is off.
    void prefetch(const std::vector<std::string>& names);
    // On by default. Off, nothing is decoded ahead and what is wanted is forgotten
    // (the game behaves the same either way; only when pictures are decoded changes).
    void setPrefetching(bool on);
    bool isPrefetching() const { return prefetching_; }
    // Whether pictures wait to be decoded ahead or are being decoded.
    bool isPrefetchPending() const;
    // Pixel bytes being decoded ahead, not yet handed to the cache.
    size_t getPrefetchReservedBytes() const { return prefetcher_.reservedBytes(); }
    // Pixel bytes of the pictures held that live in the heap (those below kMappedPixelBytes).
    size_t getSmallPictureBytes() const;

    // Bytes of decoded pixels the cache may hold (in use, spare or decoded ahead);
    // the pictures in use are never dropped, so it is exceeded only while they
    // alone exceed it.
    void setByteBudget(size_t bytes);
    size_t getByteBudget() const { return budget_; }
    // 30 MiB: every screen's first frame is decoded ahead beside the screen
    // before it (the menu and the story's first frame need the most), and the
    // whole day still peaks below 64 MiB resident.
    static constexpr size_t kDefaultByteBudget = 30u * 1024 * 1024;

    // Number of textures held, and their pixel bytes.
    size_t getTextureCount() const { return entries_.size(); }
    size_t getCachedBytes() const { return bytes_; }
    // Every key held, in order (diagnostics and benchmarks).
    std::vector<std::string> getKeys() const;

    struct Stats {
        uint64_t decodes = 0;       // files decoded on the main thread, when asked for
        uint64_t decodedBytes = 0;  // pixel bytes they gave
        uint64_t hits = 0;          // lookups answered from the cache without a decode
        uint64_t evictions = 0;     // spares dropped for the budget
        uint64_t decodedAhead = 0;  // files decoded ahead and handed to the cache
        uint64_t decodedAheadBytes = 0;
        uint64_t aheadUsed = 0;     // of those, asked for afterwards
        uint64_t aheadUnused = 0;   // of those, dropped (or not taken) before anything asked
        uint64_t notReady = 0;      // decodes on the main thread of pictures wanted ahead
        uint64_t decodedAgain = 0;  // pictures decoded again on the screen that dropped them for the budget
    };
    const Stats& getStats() const { return stats_; }
    void resetStats() { stats_ = {}; }

private:
    friend class Context;
    TextureCache();
    static constexpr uint32_t kUnwanted = UINT32_MAX;
    struct Entry {
        RefPtr<Texture> texture;
        FileStamp stamp;            // of the file the pixels came from, taken before reading it
        bool fromName = false;      // loaded by addImage or ahead: the key is resolved through the search paths
        bool ahead = false;         // decoded ahead and not asked for yet
        uint32_t rank = kUnwanted;  // place in the list of pictures wanted ahead
        uint64_t screen = 0;        // the screen (removeAllTextures count) that last asked for it
        uint64_t decodedOn = 0;     // the screen it was decoded on
        uint64_t lastUse = 0;
    };
    using Entries = std::map<std::string, Entry>;
    bool stillCurrent(const std::string& key, const Entry& entry) const;
    Texture* use(Entry& entry);
    void erase(Entries::iterator it);
    // Drops a spare for the budget.
    void evict(Entries::iterator it);
    // Drops spares ranked after `after` until bytes more fit the budget (or none is left).
    void makeRoom(size_t bytes, uint32_t after);
    bool evictOneSpare(uint32_t after);
    void trim();
    bool mustKeep(const Entry& entry) const;
    Entry& insert(const std::string& key, RefPtr<Texture> texture, const FileStamp& stamp, bool fromName);
    void noteDecoded(const std::string& key);
    void arrived(PrefetchedPicture& picture);
    // Tells the decoding ahead what it may take, and restarts what did not fit before.
    void updatePrefetch(bool restart);

    Entries entries_;
    size_t bytes_ = 0;
    size_t budget_ = kDefaultByteBudget;
    uint64_t screen_ = 1;
    uint64_t clock_ = 0;
    Stats stats_;
    bool prefetching_ = true;
    std::vector<std::string> wanted_;  // in order
    std::map<std::string, uint32_t> wantedRank_;
    std::map<std::string, uint64_t> droppedOn_;  // screen each picture dropped for the budget was decoded on
    PicturePrefetcher prefetcher_;
};

}  // namespace engine
