#pragma once
// Reading a scene file's JSON with checks, shared by the node loader and the timeline.
#include <jansson.h>

#include <string>

#include "engine/core/geometry.h"

namespace engine::scenejson {

// The parsed file (caller owns the reference), or null (already logged and reported).
json_t* loadFile(const std::string& file);
// Reads [x, y] into out; false if v is not an array of two numbers.
bool readVec2(json_t* v, Vec2& out);
// A number or [sx, sy].
bool readScale(json_t* v, float& sx, float& sy);

}  // namespace engine::scenejson
