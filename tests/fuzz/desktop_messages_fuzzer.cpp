// Fuzz target: the desktop Java side reading the library's messages.
//
// The input is a few message texts separated by 0xFF bytes (never part of
// UTF-8 text), handed in turn to the desktop stand-in as the bridge would,
// with frames between them. Whatever they hold: a message acts only when its
// "calling_method_name" is exactly one the side knows, and then as that one
// does (the banner loaded and shown, shown, hidden; an interstitial asked for
// or shown); every answer the side sends back is a JSON message the library
// expects, the banner height it reports the configured one; nothing crashes,
// leaks or hits undefined behaviour.
#include <jansson.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "fuzz_support.h"
#include "game/bridge/ndk_helper.h"
#include "platform/desktop/desktop_java_side.h"

namespace {

using platform::DesktopJavaSide;

// The exact method name, read apart from the side's own reading; "" when none.
std::string methodOf(const std::string& text) {
    json_error_t error;
    json_t* root = json_loadb(text.data(), text.size(), 0, &error);
    json_t* name = root ? json_object_get(root, "calling_method_name") : nullptr;
    std::string out = json_is_string(name) ? std::string(json_string_value(name), json_string_length(name)) : "";
    json_decref(root);
    return out;
}

// What the side sends back, seen as the bridge records it.
class Answers : public engine::trace::Recorder {
public:
    void onEvent(const engine::trace::Event& e) override {
        if (e.ev != "bridge_in") return;
        const std::string text = e.str("json");
        const std::string method = methodOf(text);
        fuzz::check(method == "returnFromBanner" || method == "onCloseReturn", "an answer the library expects");
        if (method == "returnFromBanner")
            fuzz::check(text.find("\"bundleid\":\"50\"") != std::string::npos, "the configured banner height");
        ++count;
    }
    int count = 0;
};

Answers g_answers;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpStage();
    engine::trace::addRecorder(&g_answers);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DesktopJavaSide& side = DesktopJavaSide::instance();
    DesktopJavaSide::Options options;
    options.writablePath = fuzz::scratch() + "/";  // holds no photo: saving one only says so
    options.galleryPath = fuzz::scratch() + "/gallery/";
    options.bannerHeight = 50;
    side.start(options);
    NDKHelper::clearForTests();

    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int n = 0; n < 8 && start <= input.size(); ++n) {
        size_t end = input.find('\xFF', start);
        if (end == std::string::npos) end = input.size();
        const std::string text = input.substr(start, end - start);
        start = end + 1;

        const bool loaded = side.isBannerLoaded(), shown = side.isBannerShown();
        const bool asked = side.isInterstitialRequested(), open = side.isInterstitialShown();
        const std::string method = methodOf(text);
        side.receiveCppMessage(text);
        const bool known = method == "loadAdMobBanner" || method == "showAd" || method == "hideAd" ||
                           method == "requestAdMobInterstitial" || method == "loadAdMobInterstitial";
        if (!known) {
            fuzz::check(side.isBannerLoaded() == loaded && side.isBannerShown() == shown &&
                            side.isInterstitialRequested() == asked && side.isInterstitialShown() == open,
                        "only a message the side knows, by its exact name, changes it");
        } else if (method == "loadAdMobBanner") {
            fuzz::check(side.isBannerLoaded() && side.isBannerShown(), "the banner loads and shows");
        } else if (method == "showAd" || method == "hideAd") {
            fuzz::check(side.isBannerShown() == (method == "showAd"), "the banner shows or hides");
        } else if (method == "requestAdMobInterstitial") {
            fuzz::check(side.isInterstitialRequested(), "an interstitial is asked for");
        } else {
            fuzz::check(side.isInterstitialShown(), "an interstitial shows");
        }
        engine::Stage::instance().step();
    }
    // The panel closes by itself and answers once.
    for (int i = 0; i < 120 && side.isInterstitialShown(); ++i) engine::Stage::instance().step();
    fuzz::check(!side.isInterstitialShown(), "an interstitial closes by itself");
    fuzz::tearDown();
    return 0;
}
