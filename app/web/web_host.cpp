// The browser host: the game in a page's canvas, on the same Driver as the
// window and headless hosts. The page (app/web/page.js) calls in once per
// animation frame and with every pointer, key and visibility change; frames are
// paced at the game's 30 a second from the time the page gives, as the window
// paces them from its clock. With a script the program runs it unpaced, as
// headless does, and returns. See docs/web.md.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/exit_status.h"
#include "app/frame_renderer.h"
#include "app/frame_stats.h"
#include "app/game_app.h"
#include "app/headless.h"
#include "app/host_session.h"
#include "app/options.h"
#include "app/pack_check.h"
#include "app/pack_names.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/web_audio_backend.h"
#include "engine/context.h"
#include "engine/core/background_work.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/render/capture.h"
#include "engine/stage.h"
#include "engine/storage/settings_store.h"
#include "game/services/parental_gate.h"

extern "C" {
// app/web/library_page.js: what the page hears from the game.
void bv_page_trace(const char* line);
void bv_page_entered(const char* screen);
void bv_page_ended();
}

namespace bv {
namespace {

constexpr int kMouseTouchId = 0;
constexpr int kPointerTouchBase = 100;
constexpr int kMaxCatchUpFrames = 4;
// Of each animation frame of the page, what the work ahead (decoding the
// coming screens' pictures) may have at most, counted from the tick's start:
// the rest is the browser's, to show the frame.
constexpr auto kIdleTimePerTick = std::chrono::milliseconds(8);

// Every trace event to the page, as the JSON line a trace file holds.
class PageTrace : public engine::trace::Recorder {
public:
    void onEvent(const engine::trace::Event& e) override { bv_page_trace(e.toJson().c_str()); }
};

// The screens as they are entered, for the page's load timings.
class EnteredScreens : public engine::trace::Recorder {
public:
    void onEvent(const engine::trace::Event& e) override {
        if (e.ev == "entered") bv_page_entered(e.str("name").c_str());
    }
};

struct WebHost {
    explicit WebHost(const ProgramOptions& o) : options(o), session(options), driver(&session.driver()) {}
    ProgramOptions options;
    HostSession session;
    Driver* driver;
    PageTrace pageTrace;
    EnteredScreens entered;
    std::map<int, engine::Vec2> moves;  // the last position of each finger that moved this frame
    double lastMs = -1;
    double owed = 0;
    bool inBackground = false;
    bool ended = false;
};

WebHost* g_host = nullptr;
engine::Context* g_context = nullptr;

int launch() {
    WebHost& h = *g_host;
    HostOptions host = h.options.host;
    host.headless = false;
    host.adsInFrames = false;  // the page shows the banner and the interstitial in HTML
    host.logFile = true;
    h.ended = false;
    h.moves.clear();
    h.lastMs = -1;
    h.owed = 0;
    if (const int status = h.session.launch(host); status != kExitOk) return status;
    // The adult check in front of links out is on in the browser unless a
    // parent turned it off (a stored choice, or the page's parental-gate=off).
    auto& store = engine::SettingsStore::instance();
    if (!host.parentalGate && !store.contains(ParentalGate::kSettingKey))
        store.setBool(ParentalGate::kSettingKey, true);
    // Audio after launch: the launch resets the engine to its silent backend.
    engine::AudioEngine::instance().setBackend(std::make_unique<engine::WebAudioBackend>());
    engine::Stage::instance().setEndHandler([] {
        g_host->ended = true;
        engine::AudioEngine::instance().setBackend(nullptr);
        bv_page_ended();
    });
    if (h.inBackground) h.driver->background();
    return kExitOk;
}

void flushMoves() {
    for (const auto& [id, p] : g_host->moves) g_host->driver->move(id, p);
    g_host->moves.clear();
}

int touchId(int pointerId, int isMouse) { return isMouse ? kMouseTouchId : kPointerTouchBase + pointerId % 1000; }

bool playing() { return g_host && !g_host->ended; }

}  // namespace
}  // namespace bv

using bv::g_host;

extern "C" {

// One animation frame of the page at time nowMs (its clock, milliseconds).
// Steps the game frames owed since the last call, at most a few to catch up,
// then runs the work waiting between frames. Returns 1 when a new picture is
// in the frame buffer.
EMSCRIPTEN_KEEPALIVE int bv_host_tick(double nowMs) {
    if (!bv::playing()) return 0;
    const auto started = engine::BackgroundWork::Clock::now();
    bv::WebHost& h = *g_host;
    bv::flushMoves();
    engine::Stage& stage = engine::Stage::instance();
    if (h.lastMs < 0 || !stage.isAnimating()) {
        // The first call, or in the background: no time is owed for the pause.
        h.lastMs = nowMs;
        h.owed = 0;
        return 0;
    }
    const double interval = stage.getAnimationInterval();
    h.owed += (nowMs - h.lastMs) / 1000.0;
    h.lastMs = nowMs;
    int steps = 0;
    while (h.owed >= interval && steps < bv::kMaxCatchUpFrames && bv::playing()) {
        h.driver->stepFrame();
        h.owed -= interval;
        ++steps;
    }
    if (h.owed > interval * bv::kMaxCatchUpFrames) h.owed = 0;  // far behind (a stalled tab): do not race
    // Between frames, what other builds do on worker threads: a capture's
    // encoding, then the work ahead in the time left.
    engine::ScreenCapture::instance().waitUntilIdle(0);
    if (!engine::backgroundWork().idle()) engine::backgroundWork().useIdleTime(started + bv::kIdleTimePerTick);
    return steps > 0 ? 1 : 0;
}

// The frame buffer the last tick drew: premultiplied RGBA, its size in pixels.
EMSCRIPTEN_KEEPALIVE const uint8_t* bv_host_pixels() { return bv::FrameRenderer::instance().framebuffer().data(); }
EMSCRIPTEN_KEEPALIVE int bv_host_width() { return bv::FrameRenderer::instance().framebuffer().width(); }
EMSCRIPTEN_KEEPALIVE int bv_host_height() { return bv::FrameRenderer::instance().framebuffer().height(); }

// A pointer (kind 0 down, 1 move, 2 up, 3 cancel) at frame pixels (x, y).
// Moves are passed on once a frame per finger, the last position, as the window does.
EMSCRIPTEN_KEEPALIVE void bv_host_pointer(int kind, int pointerId, int isMouse, double x, double y) {
    if (!bv::playing()) return;
    const engine::Vec2 p = engine::Stage::instance().pixelToDesign(static_cast<float>(x), static_cast<float>(y));
    const int id = bv::touchId(pointerId, isMouse);
    if (kind == 1) {
        g_host->moves[id] = p;
        return;
    }
    bv::flushMoves();
    bv::Driver& d = *g_host->driver;
    if (kind == 0)
        d.down(id, p);
    else if (kind == 2)
        d.up(id, p);
    else
        d.cancel(id, p);
}

// The back key (Escape, the browser's back) pressed or released.
EMSCRIPTEN_KEEPALIVE void bv_host_back_key(int pressed) {
    if (!bv::playing()) return;
    bv::flushMoves();
    g_host->driver->key(engine::KeyCode::Back, pressed != 0);
}

// The page shown or hidden: the application's foreground and background.
EMSCRIPTEN_KEEPALIVE void bv_host_visible(int visible) {
    if (!g_host || (visible != 0) == !g_host->inBackground) return;
    g_host->inBackground = visible == 0;
    if (!bv::playing()) return;
    if (g_host->inBackground)
        g_host->driver->background();
    else
        g_host->driver->foreground();
}

// The canvas's new size in frame pixels.
EMSCRIPTEN_KEEPALIVE void bv_host_resize(int width, int height) {
    if (!g_host) return;
    g_host->driver->resize(width, height);
    g_host->options.host.width = width;
    g_host->options.host.height = height;
}

// After the exit dialog's yes: a new game, as a new launch of the app.
EMSCRIPTEN_KEEPALIVE void bv_host_play_again() {
    if (g_host && g_host->ended) bv::launch();
}

// Game seconds since launch.
EMSCRIPTEN_KEEPALIVE double bv_host_time() { return engine::Stage::instance().getTime(); }

// Where a script's point lands ("X Y" or "@PATH"), in frame pixels; false when it cannot be found.
EMSCRIPTEN_KEEPALIVE int bv_host_find(const char* point, double* out) {
    if (!bv::playing() || !point) return 0;
    bool ok = false;
    const engine::Vec2 p = g_host->driver->resolvePoint(point, ok);
    if (!ok) return 0;
    engine::Stage& stage = engine::Stage::instance();
    const engine::Size design = stage.getDesignResolution(), frame = stage.getFrameSize();
    out[0] = p.x / design.width * frame.width;
    out[1] = (design.height - p.y) / design.height * frame.height;
    return 1;
}

// Whether a player sees the node at PATH (the script's tap-if rule).
EMSCRIPTEN_KEEPALIVE int bv_host_shown(const char* path) {
    return bv::playing() && path && bv::Driver::isShown(g_host->driver->findNode(path)) ? 1 : 0;
}

// The frame statistics so far (--stats), as the desktop prints them at exit.
EMSCRIPTEN_KEEPALIVE void bv_host_print_stats() {
    if (g_host && g_host->session.stats())
        fputs(g_host->session.stats()->report(engine::Stage::instance().getTime()).c_str(), stderr);
}

}  // extern "C"

// The browser build has no exceptions: a throw aborts the program.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    // The engine's services, for as long as the page lives (past main's return).
    bv::g_context = new engine::Context;
    std::vector<std::string> args(argv + 1, argv + argc);
    bv::ProgramOptions options;
    std::string error;
    if (!bv::parseOptions(args, options, error)) {
        fprintf(stderr, "brightvale: %s\n", error.c_str());
        return bv::kExitScript;
    }
    engine::setConsoleLevel(options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);
    if (const bv::PackReport report = bv::checkLaunchFiles(options.host.assets, bv::gamePackNames()); !report.ok()) {
        fprintf(stderr, "brightvale: %s\n", bv::refusalLine(report).c_str());
        return bv::kExitSetUp;
    }
    // A script runs unpaced to its end, as headless: the same frames, the same trace.
    if (!options.script.empty()) return bv::runHeadless(options);

    g_host = new bv::WebHost(options);
    if (const int status = g_host->session.prepare(); status != bv::kExitOk) return status;
    // With --trace, every line also goes to the page (its console, with trace=1).
    if (!options.trace.empty()) engine::trace::addRecorder(&g_host->pageTrace);
    engine::trace::addRecorder(&g_host->entered);
    if (const int status = bv::launch(); status != bv::kExitOk) return status;
    // The runtime stays alive: the page calls in from here on.
    return bv::kExitOk;
}
