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
    // Notes node as a name the game asked for ("File.csb:path", see asked_names.h)
    // when a scene file made it; nothing for a node the code made, or while noting is off.
    static void noteAskedNode(const Node* node);
    // Deepest nesting of nodes and embedded files (the largest file read is scenejson::kMaxFileBytes).
    static constexpr int kMaxDepth = 64;
};

}  // namespace engine
