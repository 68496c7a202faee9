#include "engine/render/texture.h"

#include "engine/core/log.h"
#include "engine/storage/files.h"

namespace engine {

Texture::Texture(Image image, std::string path)
    : width_(image.width), height_(image.height), pixels_(std::move(image.pixels)), path_(std::move(path)) {
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        if (a != 255) {
            opaque_ = false;
            pixels_[i] = static_cast<uint8_t>((pixels_[i] * a + 127) / 255);
            pixels_[i + 1] = static_cast<uint8_t>((pixels_[i + 1] * a + 127) / 255);
            pixels_[i + 2] = static_cast<uint8_t>((pixels_[i + 2] * a + 127) / 255);
        }
    }
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::getTexture(const std::string& fileName) const {
    auto it = textures_.find(fileName);
    return it == textures_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::addImage(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    if (Texture* t = getTexture(fileName)) return t;
    std::string path = Files::instance().fullPathFor(fileName);
    if (path.empty()) {
        reportMissing("file", fileName);
        return nullptr;
    }
    Image image;
    std::string error;
    if (!decodePngFile(path, image, error)) {
        log("image %s refused: %s", fileName.c_str(), error.c_str());
        reportMissing("file", fileName);
        return nullptr;
    }
    auto* tex = new Texture(std::move(image), path);
    textures_[fileName] = RefPtr<Texture>::adopt(tex);
    return tex;
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (texture) textures_[key] = texture;
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& fileName) { textures_.erase(fileName); }

}  // namespace engine
