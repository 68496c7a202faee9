#pragma once
// The text conversions of the JNI bridge. Java strings are UTF-16; the library
// speaks UTF-8. Both directions are done here rather than with JNI's modified
// UTF-8 (NewStringUTF, GetStringUTFChars), which encodes characters outside
// the BMP and NUL differently from the UTF-8 the JSON parser reads.
#include <cstddef>
#include <string>

namespace platform {

// UTF-8 text to UTF-16 (bytes that are not UTF-8 become U+FFFD, one for each byte).
std::u16string utf8ToUtf16(const std::string& text);
// UTF-16 to UTF-8 (a surrogate without its pair becomes U+FFFD).
std::string utf16ToUtf8(const char16_t* text, size_t length);

}  // namespace platform
