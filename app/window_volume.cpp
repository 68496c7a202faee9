#include "app/window_volume.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "engine/graphics/framebuffer.h"
#include "engine/storage/temporary_file.h"
#include "platform/desktop/paint.h"

namespace bv {

namespace {
constexpr platform::PaintColor kBox{30, 30, 36};
constexpr platform::PaintColor kText{255, 255, 255};
constexpr platform::PaintColor kLit{120, 200, 120};
constexpr platform::PaintColor kDim{80, 80, 90};
}  // namespace

WindowVolume::Key WindowVolume::keyFor(int sdlKeycode) {
    switch (sdlKeycode) {
        case SDLK_PLUS:
        case SDLK_EQUALS:  // "+" without shift on most layouts
        case SDLK_KP_PLUS:
        case SDLK_VOLUMEUP:
            return Key::up;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
        case SDLK_VOLUMEDOWN:
            return Key::down;
        case SDLK_m:
        case SDLK_MUTE:
        case SDLK_AUDIOMUTE:
            return Key::mute;
        default:
            return Key::none;
    }
}

WindowVolume::WindowVolume(std::string folder) : path_(folder.empty() ? "" : std::move(folder) + kFileName) {
    if (path_.empty()) return;
    std::ifstream in(path_);
    std::string word;
    int value = 0;
    while (in >> word >> value) {
        if (word == "volume") level_ = std::clamp(value, 0, kSteps);
        if (word == "muted") muted_ = value != 0;
    }
}

void WindowVolume::press(Key key, double now) {
    switch (key) {
        case Key::none:
            return;
        case Key::up:
            // Turning up unmutes, as a device's volume rocker does.
            if (!muted_) level_ = std::min(kSteps, level_ + 1);
            muted_ = false;
            break;
        case Key::down:
            level_ = std::max(0, level_ - 1);
            break;
        case Key::mute:
            muted_ = !muted_;
            break;
    }
    shownUntil_ = now + kShownSeconds;
    save();
}

float WindowVolume::gain() const { return muted_ ? 0.0f : static_cast<float>(level_) / kSteps; }

std::string WindowVolume::label() const {
    if (noSound_) return "No sound device";
    if (muted_ || level_ == 0) return "Sound off";
    return "Volume " + std::to_string(level_ * 100 / kSteps) + "%";
}

void WindowVolume::save() const {
    if (path_.empty()) return;
    // Put in place whole, so that a kill leaves the old setting or the new one
    // (and its temporary file is swept at the next launch).
    engine::TemporaryFile out(path_);
    if (!out.ok()) return;
    std::string error;
    if (fprintf(out.stream(), "volume %d\nmuted %d\n", level_, muted_ ? 1 : 0) > 0) out.commit(error);
}

void WindowVolume::paint(engine::Framebuffer& fb) const {
    if (fb.empty()) return;
    const int w = fb.width(), h = fb.height();
    const int scale = std::max(1, std::min(w / 320, h / 200));
    const std::string text = label();
    const int pad = 4 * scale, bar = 6 * scale, gap = 2 * scale;
    const int boxW = std::min(w, std::max(platform::textWidth(text, scale), kSteps * (bar + gap)) + 2 * pad);
    const int boxH = platform::textHeight(scale) + bar + 3 * pad;
    const int x0 = (w - boxW) / 2, y0 = h - boxH - 8 * scale;
    platform::fillRect(fb, x0, y0, x0 + boxW, y0 + boxH, kBox, 0.85f);
    platform::drawTextCentred(fb, w / 2, y0 + pad, boxW - 2 * pad, scale, text, kText);
    // The level as kSteps segments, lit up to it (none lit while muted).
    const int lit = noSound_ || muted_ ? 0 : level_;
    const int barsX = (w - (kSteps * (bar + gap) - gap)) / 2, barsY = y0 + 2 * pad + platform::textHeight(scale);
    for (int i = 0; i < kSteps; ++i)
        platform::fillRect(fb, barsX + i * (bar + gap), barsY, barsX + i * (bar + gap) + bar, barsY + bar,
                           i < lit ? kLit : kDim);
}

}  // namespace bv
