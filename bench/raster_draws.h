#pragma once
// The draws a frame is made of, for timing the rasterizer's pixel loops: the
// main menu's background and sprites from the default pack at 960 x 640,
// copied, scaled, blended, faded, tinted, turned, and a full-frame translucent
// fill (a fade's shade). Shared by bench/raster_loops_bench.cpp (native, every
// loop set) and bench/web/raster_bench.cpp (the browser build's programs).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/graphics/framebuffer.h"
#include "engine/graphics/image.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/texture.h"

namespace rasterdraws {

using namespace engine;

constexpr int kWidth = 960, kHeight = 640;

// The default pack's folder: set before the first draw.
inline std::string& packFolder() {
    static std::string folder;
    return folder;
}

inline RefPtr<Texture> packTexture(const std::string& name) {
    Image img;
    std::string error;
    PngReadOptions options;
    options.premultiply = true;
    if (!decodePngFile(packFolder() + "/" + name, img, error, options)) {
        fprintf(stderr, "raster draws: %s: %s\n", name.c_str(), error.c_str());
        std::abort();
    }
    return RefPtr<Texture>::adopt(new Texture(std::move(img), name));
}

struct Menu {
    RefPtr<Texture> background = packTexture("mainMenu/bg.png");
    std::vector<RefPtr<Texture>> sprites;
    Menu() {
        for (const char* name :
             {"mainMenu/boybody.png", "mainMenu/girlbody.png", "mainMenu/girl2body.png", "mainMenu/boyface.png",
              "mainMenu/girlface.png", "mainMenu/girl2face.png", "mainMenu/title.png", "mainMenu/play.png",
              "mainMenu/moreFun.png", "mainMenu/sun.png", "mainMenu/drum.png"})
            sprites.push_back(packTexture(name));
    }
};

inline const Menu& menu() {
    static const Menu m;
    return m;
}

inline Rect whole(const Texture& t) {
    return Rect{0, 0, static_cast<float>(t.getPixelsWide()), static_cast<float>(t.getPixelsHigh())};
}

// Texel space onto the frame: scaled, turned by degrees, then moved.
inline AffineTransform place(float scale, float degrees, float x, float y) {
    const float r = degrees * 3.14159265f / 180.0f, c = std::cos(r) * scale, s = std::sin(r) * scale;
    return {c, s, -s, c, x, y};
}

enum class Draw { Background, ScaledBackground, Sprites, FadedSprites, TintedSprites, TurnedSprites, Shade };

inline void drawOnce(Rasterizer& r, Framebuffer& fb, Draw draw) {
    const Menu& m = menu();
    switch (draw) {
        case Draw::Background:
            return r.drawTexture(fb, *m.background, whole(*m.background), place(1, 0, 0, 0), {});
        case Draw::ScaledBackground:
            return r.drawTexture(fb, *m.background, whole(*m.background), place(1.25f, 0, -120, -80), {});
        case Draw::Shade:
            return r.fillRect(fb, Rect{0, 0, kWidth, kHeight}, place(1, 0, 0, 0), packPixel(0, 0, 0, 128));
        default:
            break;
    }
    const Modulation mod = draw == Draw::FadedSprites    ? Modulation::of(Color3B::white(), 0.5f)
                           : draw == Draw::TintedSprites ? Modulation::of({255, 200, 120}, 0.8f)
                                                         : Modulation{};
    const float degrees = draw == Draw::TurnedSprites ? 17.0f : 0.0f;
    for (size_t i = 0; i < m.sprites.size(); ++i) {
        const float x = static_cast<float>((i * 173) % 800), y = static_cast<float>((i * 97) % 420);
        r.drawTexture(fb, *m.sprites[i], whole(*m.sprites[i]), place(1, degrees, x, y), mod);
    }
}

// Every draw with its name, in the order the benches report them.
struct NamedDraw {
    const char* name;
    Draw draw;
};
constexpr NamedDraw kDraws[] = {{"background", Draw::Background},
                                {"scaled_background", Draw::ScaledBackground},
                                {"sprites", Draw::Sprites},
                                {"faded_sprites", Draw::FadedSprites},
                                {"tinted_sprites", Draw::TintedSprites},
                                {"turned_sprites", Draw::TurnedSprites},
                                {"shade", Draw::Shade}};

}  // namespace rasterdraws
