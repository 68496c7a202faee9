#pragma once
// Loads our scene files (JSON, see docs/scene-files.md) into node trees.
#include <string>

#include "engine/scene/node.h"

namespace engine {

class SceneFile {
public:
    // The file's node tree (autoreleased), or null if the file is missing or
    // invalid (logged and reported as `missing`).
    static Node* load(const std::string& file);
    // Largest scene file accepted, and deepest nesting of nodes and embedded files.
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;
};

}  // namespace engine
