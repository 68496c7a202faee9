#include "engine/render/image.h"

#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace engine {
namespace {

// Blocks from this size up are mapped directly (a 128 x 128 sprite and larger),
// and from kHugePage up aligned for huge pages.
constexpr size_t kMappedPixelBytes = 64 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

void* allocatePixelMemory(size_t bytes) {
    if (bytes < kMappedPixelBytes) return ::operator new(bytes);
    if (bytes >= kHugePage) {
        // Mapped with room to spare, then trimmed to a 2 MiB-aligned block, so
        // that the kernel can back it with huge pages (one fault per 2 MiB).
        const size_t span = bytes + kHugePage;
        void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        auto* start = static_cast<char*>(raw);
        const size_t lead = (kHugePage - reinterpret_cast<uintptr_t>(start) % kHugePage) % kHugePage;
        char* block = start + lead;
        if (lead) munmap(start, lead);
        if (const size_t tail = span - lead - bytes) munmap(block + bytes, tail);
        madvise(block, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        madvise(block, bytes, MADV_POPULATE_WRITE);  // where the kernel cannot, pages come on first touch
#endif
        return block;
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

void releasePixelMemory(void* p, size_t bytes) {
    if (!p) return;
    if (bytes < kMappedPixelBytes)
        ::operator delete(p);
    else
        munmap(p, bytes);
}

bool encodePngFile(const std::string& path, const Image& image, std::string& error, bool fast) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = "invalid image";
        return false;
    }
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = PNG_FORMAT_RGBA;
    if (fast) img.flags |= PNG_IMAGE_FLAG_FAST;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    bool ok = png_image_write_to_stdio(&img, f, 0, image.pixels.data(), 0, nullptr) != 0;
    if (!ok) error = img.message;
    if (fclose(f) != 0 && ok) {
        ok = false;
        error = "cannot finish writing " + path;
    }
    if (!ok) remove(path.c_str());
    return ok;
}

void unpremultiply(PixelBytes& px) {
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const unsigned a = px[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            px[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (px[i + c] * 255u + a / 2) / a));
    }
}

}  // namespace engine
