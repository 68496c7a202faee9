#pragma once
// Reading a scene file's JSON with checks, shared by the node loader and the timeline.
#include <jansson.h>

#include <cstddef>
#include <string>

#include "engine/core/geometry.h"

namespace engine::scenejson {

// Largest scene file read; a larger one is refused unread.
inline constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

// The parsed file (caller owns the reference), or null (already logged and
// reported: a file that is not there as missing, one that cannot be used as
// malformed, each once).
json_t* loadFile(const std::string& file);
// The parsed file, or null with why set to what is wrong with a file that is
// there ("is not valid JSON: ... (line 3)", "has no root node object", "cannot
// be read") and left empty for one that is not. Says nothing.
json_t* parseFile(const std::string& file, std::string& why);
// Reads [x, y] into out; false if v is not an array of two numbers.
bool readVec2(json_t* v, Vec2& out);
// A number or [sx, sy].
bool readScale(json_t* v, float& sx, float& sy);

}  // namespace engine::scenejson
