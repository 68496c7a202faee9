#pragma once
// libpng's row reader set up to give 8-bit RGBA (expand, tRNS, scale-16,
// gray-to-RGB, filler), the decoder the engine had before its own: the
// reference the engine's PNG reader is checked against (tests, the PNG fuzz
// target) and measured against (bench). Header-only, for all three.
//
// It takes a file that the engine's reader has already accepted or a file
// made by a test: libpng allocates a chunk's declared length before reading
// it, so hostile bytes are not for it.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/graphics/spans.h"

namespace pngref {

struct Source {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    char message[160] = {};
};

inline void onError(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}
inline void onWarning(png_structp, png_const_charp) {}
inline void readBytes(png_structp png, png_bytep dst, size_t n) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (n > source->size - source->offset) png_error(png, "file truncated");
    memcpy(dst, source->data + source->offset, n);
    source->offset += n;
}

// Nothing with a destructor lives here, so that libpng's longjmp skips no clean-up.
inline bool readRows(png_structp png, png_infop info, Source& source, engine::Image& out, bool premultiply,
                     bool verifyChecksums) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &source, readBytes);
    if (!verifyChecksums) {
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    }
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (static_cast<size_t>(width) * height * 4 > engine::kMaxImageBytes) return false;
    const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != stride) return false;
    out.pixels.resize(stride * height);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.premultiplied = premultiply;
    out.opaque = premultiply;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            uint8_t* row = out.pixels.data() + stride * y;
            png_read_row(png, row, nullptr);
            if (pass == passes - 1 && premultiply && !engine::span::premultiply(row, width)) out.opaque = false;
        }
    png_read_end(png, nullptr);
    return true;
}

// Decodes PNG bytes to 8-bit RGBA (straight alpha unless premultiply); false
// with libpng's message in error when libpng refuses them.
inline bool decode(const uint8_t* data, size_t size, engine::Image& out, std::string* error = nullptr,
                   bool premultiply = false, bool verifyChecksums = true) {
    out = engine::Image{};
    Source source;
    source.data = data;
    source.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info && readRows(png, info, source, out, premultiply, verifyChecksums);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        if (error) *error = source.message;
        out = engine::Image{};
    }
    return ok;
}

// The same from a file, read whole first.
inline bool decodeFile(const std::string& path, engine::Image& out, std::string* error = nullptr,
                       bool premultiply = false, bool verifyChecksums = true) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(f);
    }
    return decode(bytes.data(), bytes.size(), out, error, premultiply, verifyChecksums);
}

}  // namespace pngref
