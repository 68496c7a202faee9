#include "app/screenshot.h"

#include <algorithm>

#include "app/frame_renderer.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/render/image.h"

namespace bv {

bool saveScreenshot(const std::string& path) {
    const engine::Framebuffer& fb = FrameRenderer::instance().drawStage();
    engine::Image image;
    image.width = fb.width();
    image.height = fb.height();
    image.pixels.assign(fb.data(), fb.data() + fb.byteSize());
    // The frame is premultiplied; PNG wants straight alpha.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        unsigned a = image.pixels[i + 3];
        if (a == 0 || a == 255) continue;
        for (size_t c = 0; c < 3; ++c)
            image.pixels[i + c] = static_cast<uint8_t>(std::min(255u, (image.pixels[i + c] * 255u + a / 2) / a));
    }
    std::string error;
    bool ok = engine::encodePngFile(path, image, error);
    if (!ok) engine::log("screenshot %s failed: %s", path.c_str(), error.c_str());
    engine::trace::emit("capture", {{"file", path}, {"ok", ok}});
    return ok;
}

}  // namespace bv
