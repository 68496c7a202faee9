#pragma once
// Loads our scene files (JSON, see docs/scene-files.md) into node trees.
#include <cstddef>
#include <string>
#include <unordered_map>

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

    // The file and path each node made from a scene file came from, in one
    // engine context (engine/context.h); load uses the current context's.
    struct Origin {
        WeakRef<Node> node;  // an entry whose node is gone is stale: the address may be reused
        std::string file;
        std::string path;
    };
    struct Origins {
        std::unordered_map<const Node*, Origin> byNode;
        size_t pruneAt = 1024;
        static Origins& current();
    };
};

}  // namespace engine
