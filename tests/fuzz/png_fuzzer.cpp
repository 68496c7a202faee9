// Fuzz target: PNG decoding through the public decode function.
//
// The input is one file's bytes. A decode either fails with a reason or gives
// an image within the limits whose pixel buffer is exactly width x height x 4
// bytes, and decoding the same bytes twice gives the same pixels.
#include <cstdint>
#include <string>

#include "engine/render/image.h"
#include "fuzz_support.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image image;
    std::string error;
    if (!decodePngMemory(data, size, image, error)) {
        fuzz::check(!error.empty(), "a refused file says why");
        return 0;
    }
    fuzz::check(image.width > 0 && image.height > 0, "a decoded image has pixels");
    fuzz::check(image.width <= kMaxImageSide && image.height <= kMaxImageSide, "sides within the limit");
    fuzz::check(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4,
                "the buffer is width x height RGBA");
    fuzz::check(image.pixels.size() <= kMaxImageBytes, "decoded size within the limit");
    Image again;
    fuzz::check(decodePngMemory(data, size, again, error) && again.pixels == image.pixels, "decoding repeats");
    return 0;
}
