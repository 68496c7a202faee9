#pragma once
// The view: the frame the game is shown in (the window's or the headless
// framebuffer's pixels) and the design space the scene graph is laid out in,
// stretched to the frame (exact fit). Scenes and layers take its visible size
// when they are made; the stage sets it from the host.
#include "engine/core/geometry.h"

namespace engine {

class View {
public:
    // The current engine context's view.
    static View& instance();

    // Sizes that are not positive are ignored.
    void setFrameSize(int width, int height);
    Size frameSize() const { return frameSize_; }
    void setDesignResolution(float width, float height);
    Size designResolution() const { return designSize_; }
    // The visible design area: the whole design size under exact fit.
    Size visibleSize() const { return designSize_; }
    // Pixels per design unit on each axis.
    float scaleX() const { return designSize_.width > 0 ? frameSize_.width / designSize_.width : 1; }
    float scaleY() const { return designSize_.height > 0 ? frameSize_.height / designSize_.height : 1; }
    // Pixel position (origin top left, y down) to design coordinates.
    Vec2 pixelToDesign(float px, float py) const;
    // Back to the start state (960 x 640 both).
    void reset() { *this = View(); }

private:
    Size frameSize_{960, 640};
    Size designSize_{960, 640};
};

}  // namespace engine
