#include "app/window_host.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>

#include "app/display_watch.h"
#include "app/frame_renderer.h"
#include "app/frame_stats.h"
#include "app/game_app.h"
#include "app/host_session.h"
#include "app/session_recorder.h"
#include "app/window_volume.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/stage.h"
#include "engine/storage/files.h"

namespace bv {

namespace {

constexpr int kMouseTouchId = 0;
constexpr int kFingerTouchBase = 100;
constexpr int kMaxCatchUpFrames = 4;
constexpr int kBackgroundWaitMs = 250;  // the longest the background loop sleeps between checks

// A seed for a recording made without --seed.
long freshSeed() { return static_cast<long>(std::random_device{}() & 0x7fffffff); }

// The window and SDL's video: closed in that order when the host returns.
struct Window {
    SDL_Window* window = nullptr;
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() {
        // On a lost display every request would fail, and closing SDL's other
        // connection to it would make Xlib exit: the process ends without them.
        if (displayConnectionLost()) return;
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Puts a drawn frame on the screen through the window's own surface: the
// pixels converted to the window's format (stretched while a resize has not
// reached the frame yet) and handed to the video driver (on X11, shared
// memory). The frame is drawn by the CPU already; a GPU renderer for this one
// copy would load the whole GL stack (Mesa's software rasteriser and LLVM,
// some 70 MiB resident) and take longer to show it.
void present(Window& w, const engine::Framebuffer& fb) {
    if (fb.empty()) return;
    SDL_Surface* screen = SDL_GetWindowSurface(w.window);
    if (!screen) return;
    // RGBA bytes in memory order are ABGR8888 on a little-endian machine.
    if (screen->w == fb.width() && screen->h == fb.height()) {
        if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return;
        SDL_ConvertPixels(fb.width(), fb.height(), SDL_PIXELFORMAT_ABGR8888, fb.data(), fb.width() * 4,
                          screen->format->format, screen->pixels, screen->pitch);
        if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    } else {
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(fb.data()), fb.width(), fb.height(), 32, fb.width() * 4, SDL_PIXELFORMAT_ABGR8888);
        if (!frame) return;
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(frame, nullptr, screen, nullptr);
        SDL_FreeSurface(frame);
    }
    SDL_UpdateWindowSurface(w.window);
}

// Turns SDL's events into the driver's input: the mouse and fingers as
// touches, Escape and Backspace as keys, focus as background and foreground.
// Every event goes through the driver, which also records it (--record).
class WindowInput {
public:
    // hostKey gets the keys the window keeps for itself first (the volume's);
    // it returns whether it used the key up.
    WindowInput(Driver& driver, std::function<bool(SDL_Keycode, bool repeat)> hostKey)
        : driver_(driver), hostKey_(std::move(hostKey)) {}

    // One event; false when it closes the window.
    bool handle(const SDL_Event& e) {
        if (e.type != SDL_MOUSEMOTION && e.type != SDL_FINGERMOTION) flushMoves();
        engine::Stage& stage = engine::Stage::instance();
        switch (e.type) {
            case SDL_QUIT:
                driver_.quit();  // closing the window ends the application
                return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    // A click on the desktop interstitial closes it and never reaches the game.
                    if (driver_.clickAd()) {
                        pictureChanged_ = true;
                        break;
                    }
                    mouseDown_ = true;
                    driver_.down(kMouseTouchId, stage.pixelToDesign(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                    moves_[kMouseTouchId] = stage.pixelToDesign(e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown_ = false;
                    driver_.up(kMouseTouchId, stage.pixelToDesign(e.button.x, e.button.y));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                engine::Size px = stage.getFrameSize();
                engine::Vec2 p = stage.pixelToDesign(e.tfinger.x * px.width, e.tfinger.y * px.height);
                int id = kFingerTouchBase + static_cast<int>(e.tfinger.fingerId % 1000);
                // The stage ignores the moves and the lift of a touch whose start was used up here.
                if (e.type == SDL_FINGERDOWN && driver_.clickAd()) {
                    pictureChanged_ = true;
                    break;
                }
                if (e.type == SDL_FINGERDOWN)
                    driver_.down(id, p);
                else if (e.type == SDL_FINGERMOTION)
                    moves_[id] = p;
                else
                    driver_.up(id, p);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                SDL_Keycode k = e.key.keysym.sym;
                // The window's own keys never reach the game, nor a recording.
                if (e.type == SDL_KEYDOWN && hostKey_ && hostKey_(k, e.key.repeat != 0)) {
                    pictureChanged_ = true;
                    break;
                }
                engine::KeyCode code = k == SDLK_ESCAPE || k == SDLK_AC_BACK ? engine::KeyCode::Back
                                       : k == SDLK_BACKSPACE                 ? engine::KeyCode::Backspace
                                                                             : engine::KeyCode::None;
                if (code != engine::KeyCode::None && !e.key.repeat) driver_.key(code, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_WINDOWEVENT:
                pictureChanged_ = true;
                handleWindowEvent(e.window);
                break;
        }
        return true;
    }

    // Hands on the last position of each finger that moved. A mouse reports
    // many moves a frame; the game gets the last, as a phone gives one a frame.
    void flushMoves() {
        for (const auto& [id, p] : moves_) driver_.move(id, p);
        moves_.clear();
    }

    // Whether what the window shows may have changed other than by a frame (a
    // window event, the interstitial closed by a click) since the last call.
    bool takePictureChanged() { return std::exchange(pictureChanged_, false); }

private:
    void handleWindowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                driver_.resize(w.data1, w.data2);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!inBackground_) {
                    inBackground_ = true;
                    driver_.background();
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                if (inBackground_) {
                    inBackground_ = false;
                    driver_.foreground();
                }
                break;
        }
    }

    Driver& driver_;
    std::function<bool(SDL_Keycode, bool)> hostKey_;
    bool mouseDown_ = false;
    bool inBackground_ = false;
    bool pictureChanged_ = false;
    std::map<int, engine::Vec2> moves_;
};

// Opens SDL's video and the window with its renderer; kExitNoDisplay (said on
// standard error) when there is no display to show it on.
int openWindow(const HostOptions& host, Window& w) {
    quietDisplayLibraries();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "brightvale: no display could be opened (%s); run with --headless to play without one\n",
                SDL_GetError());
        return kExitNoDisplay;
    }
    // Without a display SDL falls back to drivers that show nothing; a window
    // nobody can see is no display at all, unless one was asked for by name.
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    const char* asked = getenv("SDL_VIDEODRIVER");
    if (videoDriver && (!strcmp(videoDriver, "offscreen") || !strcmp(videoDriver, "dummy")) &&
        !(asked && !strcmp(asked, videoDriver))) {
        fprintf(stderr, "brightvale: no display could be opened; run with --headless to play without one\n");
        return kExitNoDisplay;
    }
    // The window's surface is the video driver's own buffer, not a GL
    // texture SDL would make after trying a GL context (see present); the
    // environment's SDL_FRAMEBUFFER_ACCELERATION still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    w.window = SDL_CreateWindow("Brightvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, host.width, host.height,
                                SDL_WINDOW_RESIZABLE);
    if (!w.window || !SDL_GetWindowSurface(w.window)) {
        fprintf(stderr, "brightvale: no window could be opened (%s); run with --headless to play without one\n",
                SDL_GetError());
        return kExitNoDisplay;
    }
    return kExitOk;
}

// Seeds the game's randomness, opens the --record file, launches the game on
// the --scene screen and gives it the sound card; kExitOk or the status to exit with.
int startGame(const ProgramOptions& options, HostSession& session, SessionRecorder& recorder, long& seed,
              engine::SdlMixerBackend*& mixer) {
    // A recording always has a seed, so that its replay draws the same numbers.
    seed = options.seed >= 0 || options.record.empty() ? options.seed : freshSeed();
    if (seed >= 0) srand48(seed);
    if (!options.record.empty()) {
        std::string error;
        if (!recorder.open(options.record, seed, options.host.width, options.host.height, error)) {
            fprintf(stderr, "brightvale: --record: %s\n", error.c_str());
            return kExitSetUp;
        }
        fprintf(stderr, "brightvale: recording the session to %s (seed %ld)\n", options.record.c_str(), seed);
    }
    HostOptions host = options.host;
    host.headless = false;
    host.lockstep = recorder.isOpen();
    host.logFile = true;
    if (int status = session.launch(host); status != kExitOk) return status;
    if (recorder.isOpen()) session.driver().setRecorder(&recorder);
    // Audio after launch: the launch resets the engine to its silent backend.
    if (auto opened = engine::SdlMixerBackend::open()) {
        mixer = opened.get();
        engine::AudioEngine::instance().setBackend(std::move(opened));
    }
    return kExitOk;
}

// Runs frames paced by the wall clock, input handed on between them, until the
// window is closed or the game ends.
void playFrames(Window& w, Driver& driver, FrameStats* stats, engine::SdlMixerBackend* mixer) {
    engine::Stage& stage = engine::Stage::instance();
    bool quit = false;
    stage.setEndHandler([&quit] { quit = true; });

    const Uint64 freq = SDL_GetPerformanceFrequency();
    const double interval = stage.getAnimationInterval();
    Uint64 last = SDL_GetPerformanceCounter();
    double owed = 0;
    auto seconds = [freq] { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(freq); };
    WindowVolume volume(engine::Files::instance().getWritablePath());
    if (mixer)
        mixer->setHostGain(volume.gain());
    else
        volume.setNoSound(true);
    WindowInput input(driver, [&](SDL_Keycode key, bool repeat) {
        const WindowVolume::Key what = WindowVolume::keyFor(key);
        if (what == WindowVolume::Key::none) return false;
        if (repeat && what == WindowVolume::Key::mute) return true;  // held down: once
        volume.press(what, seconds());
        if (mixer) mixer->setHostGain(volume.gain());
        return true;
    });
    bool volumeOnScreen = false;
    auto show = [&] {
        const Uint64 begin = SDL_GetPerformanceCounter();
        // The frame a step has just drawn is shown as it is; in the background,
        // where no step runs, the picture is drawn for the window's own changes.
        FrameRenderer& renderer = FrameRenderer::instance();
        const engine::Framebuffer& frame =
            stage.isAnimating() && renderer.holdsStage() ? renderer.framebuffer() : renderer.drawStage();
        volumeOnScreen = volume.shownAt(seconds());
        present(w, volumeOnScreen ? renderer.drawOver([&](engine::Framebuffer& fb) { volume.paint(fb); }) : frame);
        if (stats)
            stats->countShown(static_cast<double>(SDL_GetPerformanceCounter() - begin) / static_cast<double>(freq));
    };
    bool drawnInBackground = false;
    while (!quit && !stage.hasEnded()) {
        SDL_Event e;
        while (!quit && SDL_PollEvent(&e)) quit = !input.handle(e);
        input.flushMoves();
        Uint64 now = SDL_GetPerformanceCounter();
        if (!stage.isAnimating()) {
            // In the background the stage stands still, and so does its picture
            // but for the window's own changes (a resize, an expose) and a click
            // on the interstitial: it is drawn after those only, and the loop
            // sleeps until the next event instead of drawing as fast as it can.
            // No time is owed for the pause.
            last = now;
            owed = 0;
            // The volume box goes when its moment is over.
            const bool volumeGone = volumeOnScreen && !volume.shownAt(seconds());
            if ((input.takePictureChanged() || !drawnInBackground || volumeGone) && !quit) show();
            drawnInBackground = true;
            if (!quit) SDL_WaitEventTimeout(nullptr, kBackgroundWaitMs);
            continue;
        }
        drawnInBackground = false;
        input.takePictureChanged();  // every frame draws
        owed += static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        int steps = 0;
        while (!quit && owed >= interval && steps < kMaxCatchUpFrames) {
            driver.stepFrame();
            owed -= interval;
            ++steps;
        }
        if (owed > interval * kMaxCatchUpFrames) owed = 0;  // far behind (a debugger stop): do not race
        if (steps > 0) show();
        SDL_Delay(steps > 0 ? 1 : 4);
    }
    stage.setEndHandler(nullptr);  // it holds this frame's quit
}

}  // namespace

int runWindow(const ProgramOptions& options) {
    Window w;  // closed last, after the game's ending
    HostSession session(options);
    if (int status = session.prepare(); status != kExitOk) return status;
    if (int status = openWindow(options.host, w); status != kExitOk) return status;
    SessionRecorder recorder;
    long seed = -1;
    engine::SdlMixerBackend* mixer = nullptr;  // owned by the audio engine until the session's end
    if (int status = startGame(options, session, recorder, seed, mixer); status != kExitOk) return status;
    // The session's ending, whichever way it comes.
    auto finish = [&] {
        session.driver().setRecorder(nullptr);
        recorder.close();
        if (!options.record.empty())
            fprintf(stderr,
                    "brightvale: session recorded in %s; replay it with brightvale --headless --script %s --seed %ld\n",
                    options.record.c_str(), options.record.c_str(), seed);
        session.finish();
        engine::AudioEngine::instance().setBackend(nullptr);
    };
    // A lost display ends the game as closing the window does, from inside the
    // SDL call that found it lost (between two frames); nothing of SDL's video
    // may run after it, so the process ends there.
    watchDisplayConnection(w.window, [&] {
        engine::logWarning("the connection to the display was lost: the game ends as a closed window ends it");
        session.driver().quit();
        finish();
        fflush(nullptr);
        // Everything of the game is written and closed. exit() would also run
        // the libraries' exit handlers (libGLX's takes its own lock) inside
        // Xlib's error handler, which holds the display's lock: the opposite
        // order of every GL call, a deadlock in waiting. Nothing is left to them.
        std::_Exit(kExitOk);
    });
    playFrames(w, session.driver(), session.stats(), mixer);
    finish();
    return kExitOk;
}

}  // namespace bv
