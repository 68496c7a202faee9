// Fuzz target: the window size the program takes (--size) and the banner
// height the desktop Java side takes from its environment
// (BRIGHTVALE_BANNER_HEIGHT).
//
// The input up to its first NUL is the --size value, the rest the variable's.
// A size is taken exactly when it is two whole decimal numbers joined by "x",
// each 16 to 8192, and then as those numbers; any other value is refused with
// the rule. A banner height is the variable's value exactly when that is a
// whole decimal number up to 1000, else 50 (the default), and a refused value
// says so in one log line that the trace can hold.
#include <jansson.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/options.h"
#include "engine/core/trace.h"
#include "fuzz_support.h"
#include "platform/desktop/desktop_java_side.h"

namespace {

// A whole decimal number from lo to hi, digits only.
bool wholeNumberIn(const std::string& s, long lo, long hi, long& out) {
    if (s.empty()) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = std::min(v * 10 + (c - '0'), hi + 1);  // leading zeros are fine; past hi is past it
    }
    out = v;
    return v >= lo && v <= hi;
}

class Lines : public engine::trace::Recorder {
public:
    void onEvent(const engine::trace::Event& e) override {
        const std::string line = e.toJson();
        json_error_t error;
        json_t* root = json_loadb(line.data(), line.size(), JSON_ALLOW_NUL, &error);
        fuzz::check(root != nullptr, "trace event is JSON");
        json_decref(root);
        if (e.ev == "log") ++logs;
    }
    int logs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string sizeValue = input.substr(0, nul);
    const std::string bannerValue = nul == std::string::npos ? "" : input.substr(nul + 1);

    bv::ProgramOptions options;
    std::string error;
    const bool taken = bv::parseOptions({"--size", sizeValue}, options, error);
    long w = 0, h = 0;
    const size_t x = sizeValue.find('x');
    const bool valid = x != std::string::npos && wholeNumberIn(sizeValue.substr(0, x), 16, 8192, w) &&
                       wholeNumberIn(sizeValue.substr(x + 1), 16, 8192, h);
    fuzz::check(taken == valid, "a size is taken exactly when it is WxH within 16 to 8192");
    if (taken) fuzz::check(options.host.width == w && options.host.height == h, "the size is the one given");
    if (!taken) fuzz::check(error.find("--size needs WxH") != std::string::npos, "a refused size says the rule");

    // The variable's value ends at its first NUL, as an environment string does.
    const std::string variable = bannerValue.substr(0, bannerValue.find('\0'));
    Lines lines;
    engine::trace::addRecorder(&lines);
    setenv("BRIGHTVALE_BANNER_HEIGHT", variable.c_str(), 1);
    const int height = platform::DesktopJavaSide::configuredBannerHeight();
    engine::trace::removeRecorder(&lines);
    long expected = 0;
    // "-0" is a whole number too, and 0.
    const bool number =
        wholeNumberIn(variable, 0, 1000, expected) ||
        (variable.size() > 1 && variable[0] == '-' && wholeNumberIn(variable.substr(1), 0, 0, expected));
    fuzz::check(height == (number ? expected : 50), "the banner height is the variable's number, else 50");
    fuzz::check(lines.logs == (number || variable.empty() ? 0 : 1), "a refused height says so in one line");
    return 0;
}
