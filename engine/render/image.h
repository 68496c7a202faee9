#pragma once
// RGBA images and PNG decoding/encoding with libpng, bounded against hostile files.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// 8-bit RGBA, straight (not premultiplied) alpha, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4
};

// Largest image accepted by the decoder.
constexpr int kMaxImageSide = 4096;
constexpr size_t kMaxImageBytes = 16u * 1024 * 1024;  // decoded RGBA

// Decodes a PNG file. Refuses files that are not PNG, truncated or corrupt, or
// larger than the limits above; error then says why.
bool decodePngFile(const std::string& path, Image& out, std::string& error);
bool decodePngMemory(const void* data, size_t size, Image& out, std::string& error);
// Encodes RGBA to a PNG file; false (with error) if it cannot be written.
// fast favours encoding speed over file size (screen captures).
bool encodePngFile(const std::string& path, const Image& image, std::string& error, bool fast = false);

}  // namespace engine
