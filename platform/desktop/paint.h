#pragma once
// Drawing straight into a frame for the desktop stand-in's panels: filled
// rectangles and text in the built-in 5 x 7 font (the placeholder art's).
#include <cstdint>
#include <string>

namespace engine {
class Framebuffer;
}

namespace platform {

struct PaintColor {
    uint8_t r = 0, g = 0, b = 0;
};

// Lays a colour with alpha (0..1) over the rectangle [x0, x1) x [y0, y1) of
// the frame, in pixels from the top left; clipped to the frame.
void fillRect(engine::Framebuffer& fb, int x0, int y0, int x1, int y1, PaintColor color, float alpha = 1.0f);
// Width and height in pixels of text drawn at scale (each glyph 5 x 7 times scale, one column apart).
int textWidth(const std::string& text, int scale);
int textHeight(int scale);
// Draws text with its top left at (x, y); characters outside printable ASCII draw as '?'.
void drawText(engine::Framebuffer& fb, int x, int y, int scale, const std::string& text, PaintColor color);
// Draws text centred on (cx, y), at the largest scale up to maxScale that fits in width (at least 1).
void drawTextCentred(engine::Framebuffer& fb, int cx, int y, int width, int maxScale, const std::string& text,
                     PaintColor color);

}  // namespace platform
