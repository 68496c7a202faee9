#include "engine/render/image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// The simplified libpng API reads the header first, so the size limits are
// checked before any pixel memory is allocated.
bool finishDecode(png_image& img, Image& out, std::string& error) {
    if (PNG_IMAGE_FAILED(img)) {
        error = img.message;
        png_image_free(&img);
        return false;
    }
    if (img.width == 0 || img.height == 0 || img.width > kMaxImageSide || img.height > kMaxImageSide ||
        static_cast<size_t>(img.width) * img.height * 4 > kMaxImageBytes) {
        error = "image too large (" + std::to_string(img.width) + " x " + std::to_string(img.height) + ")";
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.pixels.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
        error = img.message;
        png_image_free(&img);
        out = Image{};
        return false;
    }
    png_image_free(&img);
    return true;
}

}  // namespace

bool decodePngFile(const std::string& path, Image& out, std::string& error) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    unsigned char sig[8] = {};
    if (fread(sig, 1, 8, f) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        fclose(f);
        error = "not a PNG file";
        return false;
    }
    rewind(f);
    png_image_begin_read_from_stdio(&img, f);
    bool ok = finishDecode(img, out, error);
    fclose(f);
    return ok;
}

bool decodePngMemory(const void* data, size_t size, Image& out, std::string& error) {
    if (size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&img, data, size);
    return finishDecode(img, out, error);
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

}  // namespace engine
