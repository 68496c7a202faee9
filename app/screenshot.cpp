#include "app/screenshot.h"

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
    engine::unpremultiply(image.pixels);
    std::string error;
    // The same fast setting as the engine's captures: a script's screenshots cost the run little.
    bool ok = engine::encodePngFile(path, image, error, true);
    if (!ok) engine::logWarning("screenshot %s failed: %s", path.c_str(), error.c_str());
    engine::trace::emit("capture", {{"file", path}, {"ok", ok}});
    return ok;
}

}  // namespace bv
