#pragma once
// Textures (decoded images held for drawing) and the cache that owns them.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/render/image.h"

namespace engine {

class Texture : public Ref {
public:
    // Takes the decoded image; pixels are kept premultiplied for blending.
    explicit Texture(Image image, std::string path);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in design units (one pixel is one unit).
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // Premultiplied RGBA, rows top to bottom.
    const uint8_t* data() const { return pixels_.data(); }
    // Bytes of pixel memory held.
    size_t byteSize() const { return pixels_.size(); }
    const std::string& getPath() const { return path_; }
    // Whether every pixel is fully opaque (lets the renderer skip blending).
    bool isOpaque() const { return opaque_; }

private:
    int width_, height_;
    PixelBytes pixels_;
    std::string path_;
    bool opaque_ = true;
};

// Decoded pictures by file name, kept across screens within a byte budget.
//
// A texture that a screen asked for stays cached until the next screen is
// built (removeAllTextures), as a pointer from addImage always has. After that
// it is a spare: kept while the cache's bytes are within the budget (spares
// nothing uses go first, least recently used first) and checked against its
// file before it is handed out again, so a file replaced on disk (a new
// download, a new capture) is decoded afresh. See docs/rendering.md.
class TextureCache {
public:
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
    // Forgets every texture at once, spares included (a relaunch, tests).
    void purge();
    // Drops spares nothing uses, least recently used first, until the cache is
    // within its budget (the stage calls it when a scene change has finished).
    void trimToBudget();

    // Bytes of decoded pixels the cache may hold (in use or spare); the pictures
    // in use are never dropped, so it is exceeded only while they alone exceed it.
    void setByteBudget(size_t bytes);
    size_t getByteBudget() const { return budget_; }
    // 30 MiB: the whole day peaks at about 62 MiB resident, and a second visit to the
    // heaviest screen (the story, 23 MiB of pictures) still decodes nothing.
    static constexpr size_t kDefaultByteBudget = 30u * 1024 * 1024;

    // Number of textures held, and their pixel bytes.
    size_t getTextureCount() const { return entries_.size(); }
    size_t getCachedBytes() const { return bytes_; }
    // Every key held, in order (diagnostics and benchmarks).
    std::vector<std::string> getKeys() const;

    struct Stats {
        uint64_t decodes = 0;       // files decoded
        uint64_t decodedBytes = 0;  // pixel bytes they gave
        uint64_t hits = 0;          // lookups answered from the cache without a decode
        uint64_t evictions = 0;     // spares dropped for the budget
    };
    const Stats& getStats() const { return stats_; }
    void resetStats() { stats_ = {}; }

private:
    // What identifies a file's contents without reading it.
    struct FileStamp {
        bool valid = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
        static FileStamp of(const std::string& path);
    };
    struct Entry {
        RefPtr<Texture> texture;
        FileStamp stamp;        // of the file the pixels came from, taken before reading it
        bool fromName = false;  // loaded by addImage: the key is resolved through the search paths
        uint64_t screen = 0;    // the screen (removeAllTextures count) that last asked for it
        uint64_t lastUse = 0;
    };
    bool stillCurrent(const std::string& key, const Entry& entry) const;
    Texture* use(Entry& entry);
    void erase(std::map<std::string, Entry>::iterator it);
    void makeRoom(size_t bytes);
    bool evictOneSpare();

    std::map<std::string, Entry> entries_;
    size_t bytes_ = 0;
    size_t budget_ = kDefaultByteBudget;
    uint64_t screen_ = 1;
    uint64_t clock_ = 0;
    Stats stats_;
};

}  // namespace engine
