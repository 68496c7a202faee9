// Fuzz target: the JNI bridge's text conversions between UTF-8 and UTF-16.
//
// The input is read both as UTF-8 bytes and as UTF-16 units (two bytes each,
// little-endian). Whatever it holds: UTF-16 made from bytes is well formed
// (every surrogate paired), UTF-8 made from units is valid UTF-8 (checked here
// apart from the bridge's own decoder), valid text goes both ways unchanged,
// and text that is not valid loses only what was broken: each part that is
// not UTF-8 (or each unpaired surrogate) becomes U+FFFD, and nothing else.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/jni/utf16.h"

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 (RFC 3629's table of well-formed byte sequences).
size_t validSequenceAt(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0x100u; };
    const auto in = [](unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
    const unsigned b0 = b(i), b1 = b(i + 1), b2 = b(i + 2), b3 = b(i + 3);
    if (b0 <= 0x7F) return 1;
    if (in(b0, 0xC2, 0xDF)) return in(b1, 0x80, 0xBF) ? 2 : 0;
    if (b0 == 0xE0) return in(b1, 0xA0, 0xBF) && in(b2, 0x80, 0xBF) ? 3 : 0;
    if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) return in(b1, 0x80, 0xBF) && in(b2, 0x80, 0xBF) ? 3 : 0;
    if (b0 == 0xED) return in(b1, 0x80, 0x9F) && in(b2, 0x80, 0xBF) ? 3 : 0;
    if (b0 == 0xF0) return in(b1, 0x90, 0xBF) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
    if (in(b0, 0xF1, 0xF3)) return in(b1, 0x80, 0xBF) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
    if (b0 == 0xF4) return in(b1, 0x80, 0x8F) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

bool isValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = validSequenceAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool isWellFormedUtf16(const std::u16string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (isHigh(s[i]) && i + 1 < s.size() && isLow(s[i + 1])) {
            ++i;
        } else if (isHigh(s[i]) || isLow(s[i])) {
            return false;
        }
    }
    return true;
}

// The bytes with every byte that does not start a valid sequence (and is not
// inside one) replaced by U+FFFD: what the bridge must make of them.
std::string repairedUtf8(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const size_t n = validSequenceAt(s, i);
        out += n ? s.substr(i, n) : "\xEF\xBF\xBD";
        i += n ? n : 1;
    }
    return out;
}

// The units with each unpaired surrogate replaced by U+FFFD.
std::u16string repairedUtf16(const std::u16string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isHigh(s[i]) && i + 1 < s.size() && isLow(s[i + 1])) {
            out += s[i];
            out += s[++i];
        } else {
            out += isHigh(s[i]) || isLow(s[i]) ? u'\xFFFD' : s[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::u16string units = platform::utf8ToUtf16(bytes);
    fuzz::check(isWellFormedUtf16(units), "UTF-16 made from bytes is well formed");
    const std::string back = platform::utf16ToUtf8(units.data(), units.size());
    fuzz::check(isValidUtf8(back), "UTF-8 made from units is valid");
    fuzz::check(back == repairedUtf8(bytes), "only what is not UTF-8 is replaced, one U+FFFD a byte");
    if (isValidUtf8(bytes)) fuzz::check(back == bytes, "valid UTF-8 goes both ways unchanged");

    std::u16string raw(size / 2, u'\0');
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::string text = platform::utf16ToUtf8(raw.data(), raw.size());
    fuzz::check(isValidUtf8(text), "UTF-8 made from any units is valid");
    fuzz::check(platform::utf8ToUtf16(text) == repairedUtf16(raw), "only unpaired surrogates are replaced");
    return 0;
}
