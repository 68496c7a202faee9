#include "engine/render/image.h"

#include <png.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/render/raster.h"

namespace engine {
namespace {

// Where libpng reads from (a file or a block of memory) and where its error text lands.
struct ReadSource {
    FILE* file = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    char message[160] = {};
};

void onError(png_structp png, png_const_charp message) {
    auto* source = static_cast<ReadSource*>(png_get_error_ptr(png));
    snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep dst, size_t n) {
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    if (source->file) {
        if (fread(dst, 1, n, source->file) != n) png_error(png, "file truncated");
        return;
    }
    if (n > source->size - source->offset) png_error(png, "file truncated");
    memcpy(dst, source->data + source->offset, n);
    source->offset += n;
}

// Sets libpng's transforms so that any PNG colour type arrives as 8-bit RGBA.
void expandToRgba(png_structp png, png_infop info) {
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// The decode proper. Nothing with a destructor lives in this frame, so that
// libpng's longjmp on an error skips no clean-up; the pixels belong to out.
bool readPng(png_structp png, png_infop info, ReadSource& source, Image& out, const PngReadOptions& options,
             std::string& error) {
    if (setjmp(png_jmpbuf(png))) {
        error = source.message;
        return false;
    }
    png_set_read_fn(png, &source, readBytes);
    if (!options.verifyChecksums) {
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    }
    png_read_info(png, info);
    // The size is checked from the header, before any pixel memory is allocated.
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<size_t>(width) * height * 4 > kMaxImageBytes) {
        error = "image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    expandToRgba(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != stride) {
        error = "unsupported pixel layout";
        return false;
    }
    out.pixels.resize(stride * height);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.premultiplied = options.premultiply;
    out.opaque = true;
    for (int pass = 0; pass < passes; ++pass) {
        const bool last = pass == passes - 1;
        for (png_uint_32 y = 0; y < height; ++y) {
            uint8_t* row = out.pixels.data() + stride * y;
            png_read_row(png, row, nullptr);
            // While the row is still in the cache.
            if (last && options.premultiply && !span::premultiply(row, width)) out.opaque = false;
        }
    }
    if (!options.premultiply) out.opaque = false;  // not looked at
    png_read_end(png, nullptr);
    return true;
}

// libpng allocates a chunk's declared length before it reads the chunk, so a
// 41-byte file declaring a 2 GB text chunk made it allocate 2 GB: every chunk
// up to IEND must fit in the bytes there are. "" when they do, else why not.
// A file is read back from its start afterwards.
std::string chunksPastTheEnd(ReadSource& source) {
    constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;  // PNG's own limit
    size_t size = source.size;
    if (source.file) {
        struct stat st;
        if (fstat(fileno(source.file), &st) != 0) return "cannot read the file";
        size = static_cast<size_t>(st.st_size);
    }
    std::string problem;
    uint8_t head[8];
    for (size_t at = 8; at + sizeof head <= size;) {  // after the signature
        const bool read = source.file ? fseek(source.file, static_cast<long>(at), SEEK_SET) == 0 &&
                                            fread(head, 1, sizeof head, source.file) == sizeof head
                                      : memcpy(head, source.data + at, sizeof head) != nullptr;
        if (!read) {
            problem = "cannot read the file";
            break;
        }
        const uint32_t length = static_cast<uint32_t>(head[0]) << 24 | static_cast<uint32_t>(head[1]) << 16 |
                                static_cast<uint32_t>(head[2]) << 8 | head[3];
        // Length, type, data and CRC.
        if (length > kMaxChunkLength || size - at < size_t{12} + length) {
            problem = "corrupt PNG: a chunk runs past the end of the data";
            break;
        }
        if (memcmp(head + 4, "IEND", 4) == 0) break;
        at += size_t{12} + length;
    }
    if (source.file) rewind(source.file);
    return problem;
}

bool decode(ReadSource& source, Image& out, std::string& error, const PngReadOptions& options) {
    out = Image{};
    if (std::string problem = chunksPastTheEnd(source); !problem.empty()) {
        error = problem;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    const bool ok = readPng(png, info, source, out, options, error);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) out = Image{};
    return ok;
}

bool hasSignature(const uint8_t* bytes, size_t size) { return size >= 8 && png_sig_cmp(bytes, 0, 8) == 0; }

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

bool decodePngFile(const std::string& path, Image& out, std::string& error, const PngReadOptions& options) {
    out = Image{};
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    uint8_t signature[8] = {};
    if (fread(signature, 1, 8, f) != 8 || !hasSignature(signature, 8)) {
        fclose(f);
        error = "not a PNG file";
        return false;
    }
    rewind(f);
    ReadSource source;
    source.file = f;
    const bool ok = decode(source, out, error, options);
    fclose(f);
    return ok;
}

bool decodePngMemory(const void* data, size_t size, Image& out, std::string& error, const PngReadOptions& options) {
    out = Image{};
    if (!hasSignature(static_cast<const uint8_t*>(data), size)) {
        error = "not a PNG file";
        return false;
    }
    ReadSource source;
    source.data = static_cast<const uint8_t*>(data);
    source.size = size;
    return decode(source, out, error, options);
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
