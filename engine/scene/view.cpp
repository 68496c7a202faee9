#include "engine/scene/view.h"

namespace engine {

void View::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    frameSize_ = Size(static_cast<float>(width), static_cast<float>(height));
}

void View::setDesignResolution(float width, float height) {
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
}

Vec2 View::pixelToDesign(float px, float py) const { return {px / scaleX(), (frameSize_.height - py) / scaleY()}; }

}  // namespace engine
