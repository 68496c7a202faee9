#pragma once
// What the PNG reader's two halves share: what the header says about the
// picture, and the rows of inflated image data turned into RGBA pixels (row
// filters, samples of every colour type and depth, Adam7 passes), which
// png_rows.cpp does for png_decode.cpp, the file and its chunks.
#include <array>
#include <cstddef>
#include <cstdint>

namespace engine::png {

constexpr int kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6;

inline uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// What the chunks say about the picture.
struct Header {
    uint32_t width = 0, height = 0;
    int depth = 0;
    int type = 0;
    bool interlaced = false;
    int channels = 0;
    int bitsPerPixel = 0;
    int bytesPerPixel = 0;  // the filters' unit: at least 1
    // Palette entries as RGBA; entries the file does not give are opaque black.
    std::array<std::array<uint8_t, 4>, 256> palette{};
    int paletteSize = 0;
    // The colour that stands for transparent (gray, or red, green and blue), as stored.
    bool hasKey = false;
    std::array<uint16_t, 3> key{};
    // The zlib stream of the image data.
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
};

inline size_t rowBytesOf(uint32_t width, int bitsPerPixel) {
    return (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
}

// The bytes of inflated image data the header promises: the rows of each
// pass (one, or Adam7's seven), each with its filter byte.
size_t inflatedSize(const Header& h);
// 8-bit RGBA without interlacing, the pack's own form, inflated into the
// picture's memory at base (one filter byte a row more than the pixels): each
// row is reconstructed in place, moved up by the filter bytes before it, and
// premultiplied (with premultiply) once the row below no longer needs it.
// False for a row filter PNG does not have.
bool reconstructRgbaInPlace(const Header& h, uint8_t* base, bool premultiply, bool& opaque);
// Any other form: the rows inflated at data are reconstructed there and each
// turned into RGBA in pixels (pass by pass for Adam7, each pixel to its
// place, through spread, one RGBA row of scratch), then premultiplied with
// premultiply. opaque is cleared where an alpha below 255 is met. False for a
// row filter PNG does not have.
bool reconstructRows(const Header& h, uint8_t* data, uint8_t* pixels, uint8_t* spread, bool premultiply, bool& opaque);

}  // namespace engine::png
