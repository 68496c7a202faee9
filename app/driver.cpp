#include "app/driver.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/frame_renderer.h"
#include "app/frame_stats.h"
#include "app/java_side_host.h"
#include "app/prefetch_plan.h"
#include "app/screenshot.h"
#include "app/session_recorder.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/background_work.h"
#include "engine/core/log.h"
#include "engine/core/main_queue.h"
#include "engine/graphics/texture.h"
#include "engine/net/net.h"
#include "engine/render/capture.h"
#include "engine/scene/action_manager.h"
#include "engine/scene/scene.h"
#include "engine/stage.h"
#include "engine/storage/files.h"
#include "engine/storage/settings_store.h"
#include "game/ads/config.h"
#include "game/services/parental_gate.h"

namespace bv {

using engine::Node;
using engine::Stage;
using engine::Vec2;

namespace {
constexpr const char* kLogFileName = "brightvale.log";
constexpr double kLockstepNetworkWait = 0.1;  // wall seconds a frame waits for a transfer in flight
constexpr double kLockstepCaptureWait = 5.0;  // wall seconds a frame waits for a capture being written
}  // namespace

Driver::Driver(AppHandlers app) : app_(std::move(app)) {}

Driver::~Driver() { shutdown(); }

bool Driver::launch(const HostOptions& options) {
    shutdown();
    headless_ = options.headless;
    Stage& stage = Stage::instance();
    stage.reset();
    engine::resetMissingReports();
    engine::AudioEngine::instance().reset();
    engine::TextureCache::instance().purge();
    engine::TextureCache::instance().setByteBudget(options.textureBudget);
    engine::TextureCache::instance().setPrefetching(options.prefetch);
    // Each new screen names what to decode ahead while it plays.
    if (options.prefetch) prefetch_ = std::make_unique<ScreenPrefetch>();
    pace_ = headless_ ? options.pace : 0;
    auto& files = engine::Files::instance();
    files.resetForTests();
    files.setRootPath(options.assets);
    // Without a pack nothing can be shown; without the writable folder every
    // setting, download and photo would be lost, or land in the current folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(options.assets, ec)) {
        engine::logError("the asset pack %s is not a folder", options.assets.c_str());
        return false;
    }
    if (options.writable.empty()) {
        engine::logError("no writable folder was given");
        return false;
    }
    if (!files.setWritablePath(options.writable)) return false;  // said by Files
    // A folder that is there but cannot be written (its permissions, a
    // read-only disk) is said once: the game plays on, keeping its settings in
    // memory, rather than the log file, the settings and every download each
    // saying so in a line of their own.
    const std::string& writable = files.getWritablePath();
    if (access(writable.c_str(), W_OK | X_OK) != 0) {
        engine::logWarning(
            "the writable folder %s cannot be written (%s): settings are kept in memory and nothing "
            "is saved this run",
            writable.c_str(), std::strerror(errno));
        engine::SettingsStore::instance().openInMemory();
    } else {
        if (options.logFile &&
            !engine::openLogFile(writable + kLogFileName,
                                 "brightvale: asset pack " + files.getRootPath() + ", writable folder " + writable))
            engine::logWarning("the log file %s%s cannot be written", writable.c_str(), kLogFileName);
        engine::SettingsStore::instance().open(writable + "settings.db");
    }
    if (options.parentalGate)
        engine::SettingsStore::instance().setBool(ParentalGate::kSettingKey, *options.parentalGate);
    stage.setFrameSize(options.width, options.height);
    game::setFeedServer(options.feedServer);
    // Headless frames run far ahead of the wall clock: wait a little for a
    // transfer in flight so that a prompt local server answers at the same game
    // time in every run. The window blocks only in lockstep (recording).
    lockstep_ = headless_ || options.lockstep;
    const double wait = lockstep_ ? kLockstepNetworkWait : 0.0;
    pollerId_ = stage.addPoller([wait] { engine::net::poll(wait); });
    // The app's Java side answers the bridge (the desktop stand-in, or the
    // page's JavaScript in the browser); frames show its ad stand-ins on top.
    startJavaSide(options);
    FrameRenderer::instance().setShowNames(options.showNames);
    // Headless frames are drawn only for a capture, or every frame when asked to
    // do the work a device does; the window draws every frame. A drawn frame is
    // handed to the capture service.
    const bool everyFrame = !headless_ || options.drawEveryFrame;
    const bool lockstep = lockstep_;
    const bool adsInFrames = options.adsInFrames;
    stage.setDrawer([everyFrame] { return everyFrame || engine::ScreenCapture::instance().captureRequested(); },
                    [lockstep, adsInFrames] {
                        auto& capture = engine::ScreenCapture::instance();
                        if (!capture.captureRequested()) {
                            if (adsInFrames)
                                FrameRenderer::instance().drawStage();
                            else
                                FrameRenderer::instance().drawGame();
                            return;
                        }
                        // A photo holds the game's picture, not the banner or panel drawn over it.
                        capture.onFrameDrawn(FrameRenderer::instance().drawGame());
                        // In lockstep the completion runs in the next frame's queue drain, in every run.
                        if (lockstep) capture.waitUntilIdle(kLockstepCaptureWait);
                    });
    if (stats_) stats_->beginFrame();
    if (app_.launched) app_.launched();
    if (stats_) stats_->endFrame();
    return true;
}

void Driver::shutdown() {
    Stage& stage = Stage::instance();
    if (pollerId_) stage.removePoller(pollerId_);
    pollerId_ = 0;
    prefetch_.reset();
    stage.reset();
    engine::ScreenCapture::instance().reset();
    // What is still queued (a Java side's answer, a finished transfer) belongs to
    // the session that ended: run now, it would reach the game after its end.
    engine::MainThreadQueue::instance().discard();
    engine::AutoreleasePool::instance().drain();
    engine::closeLogFile();
}

namespace {
// Whole frames covering seconds, or 0 for a span advance() refuses.
long framesFor(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxAdvanceSeconds) return 0;
    return std::lround(seconds / Stage::instance().getAnimationInterval());
}
}  // namespace

void Driver::stepFrame() {
    const auto start = engine::BackgroundWork::Clock::now();
    if (stats_) stats_->beginFrame();
    Stage::instance().step();
    if (stats_) stats_->endFrame();
    // The rest of the frame's time, as a device would have it, goes to the work ahead.
    if (pace_ > 0 && !engine::backgroundWork().idle()) {
        const double seconds = Stage::instance().getAnimationInterval() / pace_;
        engine::backgroundWork().useIdleTime(start +
                                             std::chrono::duration_cast<engine::BackgroundWork::Clock::duration>(
                                                 std::chrono::duration<double>(seconds)));
    }
}

void Driver::advance(double seconds) {
    const long frames = framesFor(seconds);
    for (long i = 0; i < frames && !ended(); ++i) stepFrame();
}

bool Driver::advanceUntil(const std::function<bool()>& pred, double timeoutSeconds) {
    const long frames = framesFor(timeoutSeconds);
    if (pred()) return true;
    for (long i = 0; i < frames && !ended(); ++i) {
        stepFrame();
        if (pred()) return true;
    }
    return false;
}

double Driver::time() const { return Stage::instance().getTime(); }

bool Driver::ended() const { return Stage::instance().hasEnded(); }

Node* Driver::findNode(const std::string& path) const {
    Node* scene = Stage::instance().getRunningScene();
    if (!scene || path.empty()) return nullptr;
    std::string first = path.substr(0, path.find('/'));
    std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : "";
    std::vector<Node*> nodes;
    engine::visitInDrawOrder(
        scene, [&](Node* n) { nodes.push_back(n); }, false);
    // Top-most first; global z-order first of all, as drawing does.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](Node* a, Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if ((*it)->getName() != first) continue;
        if (rest.empty()) return *it;
        if (Node* n = (*it)->getChildByPath(rest)) return n;
    }
    return nullptr;
}

Vec2 Driver::resolvePoint(const std::string& point, bool& ok) const {
    ok = false;
    if (!point.empty() && point[0] == '@') {
        Node* n = findNode(point.substr(1));
        if (!n) return {};
        ok = true;
        return worldCentre(n);
    }
    std::istringstream in(point);
    float x, y;
    if (!(in >> x >> y)) return {};
    std::string extra;
    if (in >> extra) return {};
    ok = std::isfinite(x) && std::isfinite(y);
    return {x, y};
}

void Driver::record(const std::string& command) {
    if (recorder_) recorder_->command(command);
}

void Driver::down(int id, Vec2 p) {
    Stage::instance().queueTouchBegan(id, p);
    record("down " + std::to_string(id) + " " + scriptPoint(p.x, p.y));
}
void Driver::move(int id, Vec2 p) {
    Stage::instance().queueTouchMoved(id, p);
    record("move " + std::to_string(id) + " " + scriptPoint(p.x, p.y));
}
void Driver::up(int id, Vec2 p) {
    Stage::instance().queueTouchEnded(id, p);
    record("up " + std::to_string(id) + " " + scriptPoint(p.x, p.y));
}
void Driver::cancel(int id, Vec2 p) {
    Stage::instance().queueTouchCancelled(id, p);
    record("cancel " + std::to_string(id) + " " + scriptPoint(p.x, p.y));
}

void Driver::key(engine::KeyCode code, bool pressed) {
    Stage::instance().queueKey(code, pressed);
    const char* name = code == engine::KeyCode::Back        ? "back"
                       : code == engine::KeyCode::Backspace ? "backspace"
                                                            : nullptr;
    if (name) record(std::string("key ") + name + (pressed ? " down" : " up"));
}

bool Driver::resize(int width, int height) {
    Stage& stage = Stage::instance();
    const engine::Size before = stage.getFrameSize();
    stage.setFrameSize(width, height);
    if (stage.getFrameSize().width == before.width && stage.getFrameSize().height == before.height) return false;
    record("size " + std::to_string(width) + " " + std::to_string(height));
    return true;
}

bool Driver::clickAd() {
    if (!clickJavaSideAd()) return false;
    record("ad-click");
    return true;
}

void Driver::quit() {
    record("quit");
    Stage::instance().end();
}

void Driver::tap(Vec2 p) {
    down(0, p);
    stepFrame();
    up(0, p);
    stepFrame();
}

void Driver::drag(Vec2 from, Vec2 to, double seconds) {
    const long steps = std::max(1L, framesFor(seconds));
    down(0, from);
    stepFrame();
    for (long i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        move(0, from + (to - from) * f);
        stepFrame();
    }
    up(0, to);
    stepFrame();
}

void Driver::slide(int id, Vec2 from, Vec2 to, double seconds) {
    const double interval = Stage::instance().getAnimationInterval();
    const long steps = std::max(1L, std::lround(seconds / interval));
    for (long i = 0; i < steps; ++i) {
        // From `from` itself, so that a slide that starts where the finger is moves at once.
        const float f = steps > 1 ? static_cast<float>(i) / static_cast<float>(steps - 1) : 1.0f;
        move(id, from + (to - from) * f);
        stepFrame();
    }
}

void Driver::keyBack() { pressKey(engine::KeyCode::Back); }

void Driver::pressKey(engine::KeyCode code) {
    key(code, true);
    stepFrame();
    key(code, false);
    stepFrame();
}

void Driver::background() {
    record("background");
    if (app_.enteredBackground) app_.enteredBackground();
}

void Driver::foreground() {
    record("foreground");
    if (app_.enteredForeground) app_.enteredForeground();
}

bool Driver::screenshot(const std::string& path) { return !path.empty() && saveScreenshot(path); }

namespace {
void dumpNode(const Node* n, int depth, std::ostringstream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << n->typeName();
    if (!n->getName().empty()) out << " \"" << n->getName() << "\"";
    Vec2 p = n->getPosition();
    engine::Size s = n->getContentSize();
    const Vec2 c = Driver::worldCentre(n);  // where a tap on @PATH lands
    out << " pos=(" << p.x << "," << p.y << ") size=(" << s.width << "," << s.height << ") at=(" << c.x << "," << c.y
        << ")";
    if (n->getScaleX() != 1 || n->getScaleY() != 1) out << " scale=(" << n->getScaleX() << "," << n->getScaleY() << ")";
    if (!n->isVisible()) out << " hidden";
    if (n->getOpacity() != 255) out << " opacity=" << static_cast<int>(n->getOpacity());
    out << " z=" << n->getLocalZOrder();
    if (n->getGlobalZOrder() != 0) out << " gz=" << n->getGlobalZOrder();
    out << "\n";
    for (const Node* c : n->getChildren()) dumpNode(c, depth + 1, out);
}
}  // namespace

std::string Driver::dump() const {
    std::ostringstream out;
    if (Node* scene = Stage::instance().getRunningScene()) dumpNode(scene, 0, out);
    return out.str();
}

}  // namespace bv
