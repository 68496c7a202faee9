#include "support/raster_cases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/ref.h"
#include "engine/graphics/image.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/texture.h"

namespace rastercases {
namespace {

using engine::AffineTransform;
using engine::Rect;

// Odd sizes, so that every loop has a tail after its vector steps.
constexpr int kFrameWidth = 97, kFrameHeight = 71;

// A repeatable sequence of bytes (xorshift), so that pictures are noise and not patterns.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    uint8_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<uint8_t>(s >> 24);
    }
};

// A texture of noise: alpha opaque, clear, or in between, as kind says.
enum class Alpha { Opaque, Mixed, SoftDisc, Flat };

engine::RefPtr<engine::Texture> texture(int w, int h, Alpha alpha, uint32_t seed) {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    Noise n(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = n.next(), p[1] = n.next(), p[2] = n.next();
            const uint8_t r = n.next();
            switch (alpha) {
                case Alpha::Opaque:
                    p[3] = 255;
                    break;
                case Alpha::Mixed:
                    p[3] = r < 64 ? 0 : r < 128 ? 255 : r;  // clear and opaque runs among the rest
                    break;
                case Alpha::Flat:
                    p[3] = 128;  // one see-through alpha throughout, as a shade picture
                    break;
                case Alpha::SoftDisc: {
                    const double d = std::hypot(x - w / 2.0 + 0.5, y - h / 2.0 + 0.5) / (w / 2.0);
                    p[3] = static_cast<uint8_t>(std::clamp(255.0 * (1.2 - d), 0.0, 255.0));
                    break;
                }
            }
        }
    return engine::RefPtr<engine::Texture>::adopt(new engine::Texture(std::move(img), "memory"));
}

// Texel space onto the frame: scaled, rotated by degrees about the origin, then moved.
AffineTransform place(float sx, float sy, float degrees, float tx, float ty) {
    const float r = degrees * 3.14159265f / 180.0f, c = std::cos(r), s = std::sin(r);
    return {c * sx, s * sx, -s * sy, c * sy, tx, ty};
}

void drawWhole(engine::Framebuffer& fb, const engine::Texture& t, const AffineTransform& m,
               engine::Modulation mod = {}) {
    engine::Rasterizer r;
    r.drawTexture(fb, t, Rect{0, 0, static_cast<float>(t.getPixelsWide()), static_cast<float>(t.getPixelsHigh())}, m,
                  mod);
}

std::vector<Case> makeCases() {
    std::vector<Case> cases;
    auto add = [&](std::string name, std::function<void(engine::Framebuffer&)> draw) {
        cases.push_back({std::move(name), std::move(draw)});
    };
    add("opaque copy at scale 1",
        [](engine::Framebuffer& fb) { drawWhole(fb, *texture(41, 29, Alpha::Opaque, 1), place(1, 1, 0, 7, 5)); });
    add("blend at scale 1, clear and opaque runs",
        [](engine::Framebuffer& fb) { drawWhole(fb, *texture(61, 37, Alpha::Mixed, 2), place(1, 1, 0, 3, 11)); });
    add("soft disc blended at scale 1",
        [](engine::Framebuffer& fb) { drawWhole(fb, *texture(45, 45, Alpha::SoftDisc, 3), place(1, 1, 0, 20, 13)); });
    add("scaled down and up along the axes", [](engine::Framebuffer& fb) {
        drawWhole(fb, *texture(40, 30, Alpha::Mixed, 4), place(0.7f, 1.37f, 0, 2.3f, 1.6f));
        drawWhole(fb, *texture(23, 17, Alpha::Opaque, 5), place(2.6f, 1.9f, 0, 40.5f, 30.2f));
    });
    add("flipped in x and in y, turned half round", [](engine::Framebuffer& fb) {
        drawWhole(fb, *texture(30, 20, Alpha::Mixed, 6), place(-1, 1, 0, 45, 3));
        drawWhole(fb, *texture(30, 20, Alpha::SoftDisc, 7), place(1, -1.2f, 0, 50, 60));
        drawWhole(fb, *texture(25, 25, Alpha::Mixed, 8), place(1.1f, 1.1f, 180, 90, 40));
    });
    add("turned and scaled (the span path, clamped at the edges)", [](engine::Framebuffer& fb) {
        drawWhole(fb, *texture(50, 34, Alpha::Mixed, 9), place(1.2f, 0.9f, 33, 40, -5));
        drawWhole(fb, *texture(31, 31, Alpha::SoftDisc, 10), place(0.8f, 0.8f, -71, 20, 60));
    });
    add("tinted and faded", [](engine::Framebuffer& fb) {
        const engine::Modulation half = engine::Modulation::of({200, 100, 50}, 0.6f);
        drawWhole(fb, *texture(60, 40, Alpha::Opaque, 11), place(1, 1, 0, 10, 10), half);
        drawWhole(fb, *texture(40, 40, Alpha::Mixed, 12), place(1.3f, 1.3f, 20, 50, 5),
                  engine::Modulation::of({255, 255, 255}, 0.35f));
        drawWhole(fb, *texture(33, 27, Alpha::SoftDisc, 13), place(0.75f, 1.0f, 0, 3, 40),
                  engine::Modulation::of({10, 240, 130}, 1.0f));
    });
    add("one see-through alpha throughout: blended, scaled, faded, tinted", [](engine::Framebuffer& fb) {
        drawWhole(fb, *texture(43, 31, Alpha::Flat, 18), place(1, 1, 0, 1, 2));
        drawWhole(fb, *texture(21, 19, Alpha::Flat, 19), place(1.7f, 1.3f, 0, 45, 3));
        drawWhole(fb, *texture(40, 30, Alpha::Flat, 20), place(1, 1, 0, 30, 38),
                  engine::Modulation::of({255, 255, 255}, 0.5f));
        drawWhole(fb, *texture(40, 30, Alpha::Flat, 21), place(1, 1, 0, 55, 30),
                  engine::Modulation::of({90, 200, 30}, 0.7f));
    });
    add("clipped at every edge", [](engine::Framebuffer& fb) {
        drawWhole(fb, *texture(130, 100, Alpha::Mixed, 14), place(1, 1, 0, -17, -13));
        drawWhole(fb, *texture(80, 60, Alpha::Opaque, 15), place(1.5f, 1.5f, 12, 60, 30));
    });
    add("rectangles filled, opaque and see-through", [](engine::Framebuffer& fb) {
        engine::Rasterizer r;
        r.fillRect(fb, Rect{0, 0, 30, 20}, place(1, 1, 0, 5, 5), engine::packPixel(10, 200, 30, 255));
        r.fillRect(fb, Rect{0, 0, 60, 40}, place(1, 1, 0, 20, 15), engine::packPixel(60, 20, 90, 128));
        r.fillRect(fb, Rect{0, 0, 40, 25}, place(1, 0.8f, 25, 50, 20), engine::packPixel(100, 100, 0, 200));
    });
    add("colour blends of every run length", [](engine::Framebuffer& fb) {
        for (int y = 0; y < fb.height(); ++y) {
            const int n = y % 41;  // 0 .. 40 pixels, every tail after groups of 4 and 8
            const uint8_t a = static_cast<uint8_t>(y * 3 + 1);
            engine::span::blendColor(fb.row(y) + (y % 7), engine::packPixel(a / 2, a / 3, a / 4, a), n);
        }
    });
    add("spans copied and blended straight", [](engine::Framebuffer& fb) {
        auto t = texture(fb.width(), 1, Alpha::Mixed, 16);
        const auto* src = reinterpret_cast<const engine::PixelWord*>(t->data());
        for (int y = 0; y < fb.height(); ++y) {
            const int n = y % 45, at = y % 5;
            if (y % 3 == 0)
                engine::span::copy(fb.row(y) + at, src, n);
            else if (y % 3 == 1)
                engine::span::blend(fb.row(y) + at, src, n);
            else
                engine::span::blendModulated(fb.row(y) + at, src, n, engine::Modulation::of({90, 180, 250}, 0.8f));
        }
    });
    add("straight pixels premultiplied", [](engine::Framebuffer& fb) {
        Noise n(17);
        for (int y = 0; y < fb.height(); ++y) {
            uint8_t* row = reinterpret_cast<uint8_t*>(fb.row(y));
            for (int i = 0; i < fb.width() * 4; ++i) row[i] = n.next();
            engine::span::premultiply(row, static_cast<size_t>(y % 50));
        }
    });
    return cases;
}

}  // namespace

const std::vector<Case>& all() {
    static const std::vector<Case> cases = makeCases();
    return cases;
}

engine::Framebuffer render(const Case& c) {
    engine::Framebuffer fb(kFrameWidth, kFrameHeight);
    // The start picture: premultiplied noise with see-through pixels among it.
    Noise n(99);
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) {
            const uint8_t a = n.next() | 0x0F;
            const auto part = [&](uint8_t v) { return static_cast<uint8_t>(v * a / 255); };
            fb.row(y)[x] = engine::packPixel(part(n.next()), part(n.next()), part(n.next()), a);
        }
    c.draw(fb);
    return fb;
}

}  // namespace rastercases
