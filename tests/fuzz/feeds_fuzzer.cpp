// Fuzz target: the two promotion feed parsers, the app-id check and the
// picture-address check.
//
// The input is read as a start feed, as an exit feed, and each value they
// give as an app id and as an address. The parsers never fail and always
// give trimmed, bounded values; an app id passes the check only in the
// package-name form, and only such an id opens a store page (exactly
// "market://details?id=" + id); the leading number agrees with strtoll.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/stage.h"
#include "fuzz_support.h"
#include "game/ads/feeds.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool trimmed(const std::string& s) { return s.empty() || (!blank(s.front()) && !blank(s.back())); }

// The package-name form, written out apart from the game's check.
bool packageName(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    int parts = 0;
    size_t start = 0;
    while (start <= id.size()) {
        size_t end = id.find('.', start);
        if (end == std::string::npos) end = id.size();
        const std::string part = id.substr(start, end - start);
        if (part.empty() || !((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z'))) return false;
        for (char c : part)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
        ++parts;
        start = end + 1;
    }
    return parts >= 2;
}

std::string g_opened;

void checkId(const std::string& id) {
    fuzz::check(game::isStoreAppId(id) == packageName(id), "the app-id check is the package-name form");
    g_opened.clear();
    const bool opened = game::openStorePage(id);
    fuzz::check(opened == packageName(id), "only a package name opens a store page");
    fuzz::check(opened ? g_opened == "market://details?id=" + id : g_opened.empty(), "the page opened is the id's");
}

void checkAddress(const std::string& address) {
    bool clean = !address.empty();
    for (char c : address) clean = clean && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    fuzz::check(game::pictureAddressProblem(address).empty() == clean, "only a clean address is fetched");
}

void checkLeadingInt(const std::string& text) {
    const std::optional<int> got = game::leadingInt(text);
    size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const bool digits = i < text.size() && text[i] >= '0' && text[i] <= '9';
    fuzz::check(got.has_value() == digits, "a leading number is read exactly when there is one");
    if (!digits) return;
    errno = 0;
    long long want = strtoll(text.c_str(), nullptr, 10);  // stops at a NUL, as leadingInt stops at a non-digit
    if (want > INT_MAX) want = INT_MAX;
    if (want < INT_MIN) want = INT_MIN;
    fuzz::check(*got == want, "the leading number agrees with strtoll, saturated");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogEcho(false);
    engine::Stage::instance().setURLOpener([](const std::string& url) {
        g_opened = url;
        return true;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const game::StartFeed start = game::parseStartFeed(text);
    fuzz::check(start.fieldCount >= 1 && start.fieldCount <= 9, "one to nine fields");
    fuzz::check(start.newAppIds.size() <= 4, "at most four new apps");
    fuzz::check(!start.load || *start.load >= 0, "load is never negative");
    fuzz::check(!start.show || *start.show >= 0, "show is never negative");
    for (const std::string* v : {&start.newAppsImage, &start.promotedAppId, &start.adImage})
        fuzz::check(trimmed(*v), "start values are trimmed");
    for (const std::string& id : start.newAppIds) {
        fuzz::check(trimmed(id) && id.find(',') == std::string::npos, "new app ids are trimmed pieces");
        checkId(id);
    }
    checkId(start.promotedAppId);
    checkAddress(start.newAppsImage);
    checkAddress(start.adImage);

    const game::ExitFeed exit = game::parseExitFeed(text);
    for (const std::string& id : exit.appIds) {
        fuzz::check(trimmed(id) && id.find(',') == std::string::npos, "exit ids are trimmed pieces");
        checkId(id);
    }
    fuzz::check(trimmed(exit.image) && exit.image.find("</img>") == std::string::npos, "the address is the inside");
    checkAddress(exit.image);

    fuzz::check(trimmed(game::feedFieldValue(text)), "a field's value is trimmed");
    checkLeadingInt(text);
    checkId(text);
    return 0;
}
