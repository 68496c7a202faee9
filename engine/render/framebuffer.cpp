#include "engine/render/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace engine {

void Framebuffer::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    pixels_.assign(static_cast<size_t>(width_) * height_, packPixel(0, 0, 0, 255));
}

void Framebuffer::clear(Color4B color) {
    if (pixels_.empty()) return;
    // A grey level (every byte equal, black and white included) is a plain memset.
    if (color.r == color.g && color.g == color.b && color.b == color.a) {
        memset(pixels_.data(), color.r, pixels_.size() * sizeof(PixelWord));
        return;
    }
    const PixelWord word = packPixel(color.r, color.g, color.b, color.a);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // A string store of words runs at memset's speed on CPUs with fast string
    // instructions, where a plain loop of 16-byte stores does not.
    PixelWord* p = pixels_.data();
    size_t n = pixels_.size();
    asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(word) : "memory");
#else
    std::fill(pixels_.begin(), pixels_.end(), word);
#endif
}

Color4B Framebuffer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    PixelWord p = row(y)[x];
    return {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
            static_cast<uint8_t>(p >> 24)};
}

}  // namespace engine
