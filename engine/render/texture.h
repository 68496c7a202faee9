#pragma once
// Textures (decoded images held for drawing) and the cache that owns them.
#include <map>
#include <string>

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
    const std::string& getPath() const { return path_; }
    // Whether every pixel is fully opaque (lets the renderer skip blending).
    bool isOpaque() const { return opaque_; }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    std::string path_;
    bool opaque_ = true;
};

// Textures by file name. Scenes empty it when they are built, so that only one
// scene's art is resident.
class TextureCache {
public:
    static TextureCache& instance();
    // The texture for an image file found through the search paths, loading it on
    // first use. Null (logged, and a `missing` event) if absent or refused.
    Texture* addImage(const std::string& fileName);
    // Adds a texture made in memory under a key (captures, tests).
    void addTexture(const std::string& key, Texture* texture);
    Texture* getTexture(const std::string& fileName) const;
    // Drops every texture from the cache (sprites keep theirs alive until they go).
    void removeAllTextures();
    // Drops the textures nothing else uses.
    void removeUnusedTextures();
    // Drops one texture, by file name.
    void removeTextureForKey(const std::string& fileName);
    // Number of textures held by the cache.
    size_t getTextureCount() const { return textures_.size(); }

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
