#include "platform/desktop/desktop_java_side.h"

#include <fcntl.h>
#include <jansson.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/graphics/framebuffer.h"
#include "engine/stage.h"
#include "engine/storage/temporary_file.h"
#include "game/bridge/ndk_helper.h"
#include "platform/desktop/ad_stand_ins.h"
#include "platform/links.h"

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace platform {
namespace {

constexpr int kDefaultBannerHeight = 50;
constexpr int kMaxBannerHeight = 1000;
constexpr const char* kPhotoName = "GalleryImageName.png";
constexpr int kMaxPhotoNumber = 99999;
constexpr const char* kGalleryPrefix = "Brightvale-";  // the gallery's photos: Brightvale-0001.png, ...
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Copies src to a new file dst; false (and no dst left behind) on any error or
// when dst exists already.
bool copyNew(const std::string& src, const std::string& dst) {
    FILE* in = fopen(src.c_str(), "rb");
    if (!in) return false;
    // Put in place whole, so that a game killed while saving leaves no half photo
    // in the gallery, and only under a free name: a photo saved before is never overwritten.
    engine::TemporaryFile out(dst);
    char buf[1 << 16];
    bool ok = out.ok();
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out.stream()) == n;
    ok = ok && !ferror(in);
    fclose(in);
    std::string error;
    return ok && out.commitAsNew(error);
}

}  // namespace

DesktopJavaSide& DesktopJavaSide::instance() {
    static DesktopJavaSide side;
    return side;
}

void DesktopJavaSide::start(const Options& options) {
    options_ = options;
    options_.galleryPath = withSlash(options_.galleryPath);
    bannerLoaded_ = bannerShown_ = false;
    interstitialRequested_ = interstitialShown_ = false;
    interstitialOpenedAt_ = 0;
    saved_.clear();
    photoBoundSaid_ = false;
    // A photo whose saving a kill cut short left its temporary file (ours by its name) in the gallery.
    engine::removeStaleTemporaryFiles(options_.galleryPath, kGalleryPrefix);
    setCurrentJavaSide(this);
    // A stage reset drops its pollers, so every launch adds the poll again.
    engine::Stage& stage = engine::Stage::instance();
    if (pollerId_) stage.removePoller(pollerId_);
    pollerId_ = stage.addPoller([this] { poll(); });
    // The panel covers the whole window: a touch under it is the panel's in every host.
    stage.setTouchCover([this] { return interstitialShown_; });
}

DesktopJavaSide::Options DesktopJavaSide::hostOptions(bool headless, const std::string& writablePath) {
    Options o;
    o.headless = headless;
    o.bannerHeight = configuredBannerHeight();
    o.writablePath = withSlash(writablePath);
    o.galleryPath = defaultGalleryPath(headless, writablePath);
    return o;
}

std::string DesktopJavaSide::defaultGalleryPath(bool headless, const std::string& writablePath) {
    std::string own = withSlash(writablePath) + "gallery/";
    if (headless) return own;
    if (const char* pictures = getenv("XDG_PICTURES_DIR"); pictures && *pictures)
        return withSlash(pictures) + "Brightvale/";
    if (const char* home = getenv("HOME"); home && *home) return withSlash(home) + "Pictures/Brightvale/";
    return own;
}

int DesktopJavaSide::configuredBannerHeight() {
    const char* text = getenv("BRIGHTVALE_BANNER_HEIGHT");
    if (!text || !*text) return kDefaultBannerHeight;
    int value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || value < 0 || value > kMaxBannerHeight) {
        engine::logWarning(
            "BRIGHTVALE_BANNER_HEIGHT=%.32s is not a whole number from 0 to %d: the simulated banner "
            "is %d pixels high",
            text, kMaxBannerHeight, kDefaultBannerHeight);
        return kDefaultBannerHeight;
    }
    return value;
}

void DesktopJavaSide::receiveCppMessage(const std::string& json) {
    json_error_t error;
    json_t* root = json_loadb(json.data(), json.size(), 0, &error);
    if (!root) return;
    const char* nameText = json_string_value(json_object_get(root, "calling_method_name"));
    const std::string name = nameText ? nameText : "";
    json_decref(root);

    if (name == "savePhoto") {
        savePhoto();
        return;
    }
    // A device without ads: the banner never loads (no height is reported) and
    // no interstitial shows; the game's own loading overlay closes on its timer.
    if (!options_.ads) return;
    if (name == "loadAdMobBanner") {
        // The app loads the banner, shows it, and reports its height.
        bannerLoaded_ = true;
        bannerShown_ = true;
        NDKHelper::ReceiveFromJava(
            "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"" +
            std::to_string(options_.bannerHeight) + "\"}}");
    } else if (name == "showAd") {
        bannerShown_ = true;
    } else if (name == "hideAd") {
        bannerShown_ = false;
    } else if (name == "requestAdMobInterstitial") {
        interstitialRequested_ = true;
    } else if (name == "loadAdMobInterstitial") {
        if (interstitialShown_) return;  // one panel at a time; its close answers once
        interstitialShown_ = true;
        interstitialRequested_ = false;
        interstitialOpenedAt_ = engine::Stage::instance().getTime();
        engine::log("desktop java side: interstitial shown");
    }
}

std::string DesktopJavaSide::browserLink(const std::string& url) { return webAddressForLink(url); }

bool DesktopJavaSide::openURL(const std::string& url) {
    if (!options_.openLinks || options_.headless) return false;
    const std::string link = browserLink(url);
    if (link.empty()) {
        engine::log("desktop java side: not a link the game makes, not opened: %.200s", url.c_str());
        return false;
    }
    // An argument vector, no shell: the address is one argument whatever it holds.
    std::string program = options_.browser;
    std::string argument = link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        engine::log("desktop java side: cannot start %s for %s (%s)", program.c_str(), link.c_str(),
                    std::strerror(error));
        return false;
    }
    browsers_.push_back(pid);
    engine::log("desktop java side: opening %s with %s", link.c_str(), program.c_str());
    return true;
}

void DesktopJavaSide::reapBrowsers() {
    for (auto it = browsers_.begin(); it != browsers_.end();) {
        int status = 0;
        if (waitpid(*it, &status, WNOHANG) == 0) {
            ++it;
            continue;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            engine::log("desktop java side: %s did not open the link (status %d)", options_.browser.c_str(), status);
        it = browsers_.erase(it);
    }
}

void DesktopJavaSide::poll() {
    reapBrowsers();
    if (interstitialShown_ &&
        engine::Stage::instance().getTime() >= interstitialOpenedAt_ + options_.interstitialSeconds - 1e-9)
        closeInterstitial("time");
}

bool DesktopJavaSide::click() {
    if (!interstitialShown_) return false;
    closeInterstitial("click");
    return true;
}

void DesktopJavaSide::closeInterstitial(const char* why) {
    interstitialShown_ = false;
    engine::log("desktop java side: interstitial closed (%s)", why);
    NDKHelper::ReceiveFromJava("{\"calling_method_name\":\"onCloseReturn\"}");
}

void DesktopJavaSide::savePhoto() {
    if (saved_.size() >= kMaxPhotosPerLaunch) {
        if (!std::exchange(photoBoundSaid_, true))
            engine::logWarning(
                "photos are no longer saved: %zu were saved in %s since the game started; it saves "
                "more after a restart",
                saved_.size(), options_.galleryPath.c_str());
        engine::log("desktop java side: photo not saved (%zu saved since launch)", saved_.size());
        return;
    }
    const std::string source = options_.writablePath + kPhotoName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) {
        engine::logWarning("no photo to save: %s is missing", source.c_str());
        return;
    }
    std::filesystem::create_directories(options_.galleryPath, ec);
    if (ec) {
        engine::logWarning("the photo cannot be saved: the folder %s cannot be made (%s)", options_.galleryPath.c_str(),
                           ec.message().c_str());
        return;
    }
    // The first free number: earlier photos are never overwritten.
    for (int n = 1; n <= kMaxPhotoNumber; ++n) {
        char name[32];
        snprintf(name, sizeof name, "%s%04d.png", kGalleryPrefix, n);
        const std::string target = options_.galleryPath + name;
        if (std::filesystem::exists(target, ec)) continue;
        if (copyNew(source, target)) {
            saved_.push_back(target);
            engine::logInfo("photo saved to %s", target.c_str());
            return;
        }
        if (!std::filesystem::exists(target, ec)) break;  // not a name clash: a real failure
    }
    engine::logWarning("the photo could not be saved in %s", options_.galleryPath.c_str());
}

double DesktopJavaSide::interstitialSecondsLeft() const {
    const double elapsed = engine::Stage::instance().getTime() - interstitialOpenedAt_;
    return std::max(0.0, options_.interstitialSeconds - elapsed);
}

std::string DesktopJavaSide::interstitialCountdown() const {
    return interstitialCountdownText(interstitialSecondsLeft());
}

void DesktopJavaSide::paint(engine::Framebuffer& fb) const {
    if (bannerShown_) paintBannerStandIn(fb, options_.bannerHeight);
    if (interstitialShown_) paintInterstitialStandIn(fb, interstitialSecondsLeft(), options_.interstitialSeconds);
}

}  // namespace platform
