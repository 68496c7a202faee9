// Fuzz target: the text form of the list of names the game asks its pack for.
//
// The input is read as a list. It parses, or the error names a line the text
// has; a list that parses writes out as a text that parses again to the same
// names, and writing that again changes nothing; a list lacks none of its own
// names, nor of what its written form holds.
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/pack_names.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bv::PackNames names;
    std::string error;
    if (!bv::parsePackNames(text, names, error)) {
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        unsigned long line = 0;
        fuzz::check(sscanf(error.c_str(), "line %lu: ", &line) == 1 && line >= 1 && line <= lines,
                    "a refusal names a line the text has");
        return 0;
    }
    const std::string written = bv::formatPackNames(names);
    bv::PackNames again;
    fuzz::check(bv::parsePackNames(written, again, error), "the written form parses");
    fuzz::check(bv::formatPackNames(again) == written, "writing the list again changes nothing");
    fuzz::check(bv::namesLacking(names, names).empty(), "a list lacks none of its own names");
    fuzz::check(bv::namesLacking(names, again).empty(), "a list lacks nothing its written form holds");
    return 0;
}
