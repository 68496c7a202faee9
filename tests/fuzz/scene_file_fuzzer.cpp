// Fuzz target: the scene-file loader and its timeline, with the loaded tree
// stepped and drawn.
//
// The input is one scene file, "fuzz.csb" (also readable as "other.csb", so
// that an embedded file is found). The node tree and the timeline are loaded,
// the timeline runs on the tree, every animation the file names is played in
// turn (looping or not, at a speed the input chooses), frames pass, and the
// tree is drawn. Nothing may crash, leak or hit undefined behaviour, and a
// tree that loads is no deeper than the loader's limit.
#include <jansson.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/timeline/scene_file.h"
#include "engine/timeline/scene_json.h"
#include "engine/timeline/timeline.h"
#include "fuzz_support.h"

using namespace engine;

namespace {

// The animation names the file lists (at most a few), read on their own.
std::vector<std::string> animationNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    json_error_t error;
    json_t* root = json_loadb(reinterpret_cast<const char*>(data), size, 0, &error);
    size_t i;
    json_t* a;
    json_array_foreach(json_object_get(root, "animations"), i, a) {
        if (json_t* n = json_object_get(a, "name"); json_is_string(n) && names.size() < 4)
            names.emplace_back(json_string_value(n));
    }
    json_decref(root);
    names.emplace_back("no such animation");
    return names;
}

int depthOf(const Node* n) {
    int deepest = 0;
    for (const Node* c : n->getChildren()) deepest = std::max(deepest, depthOf(c));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpStage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > scenejson::kMaxFileBytes) return 0;
    fuzz::writeFile("fuzz.csb", data, size);
    fuzz::writeFile("other.csb", data, size);
    Timeline::forgetParsedFiles();

    Node* tree = SceneFile::load("fuzz.csb");
    if (tree) {
        // Levels 0 to kMaxDepth, embedded files included (their children join the embedding node).
        fuzz::check(depthOf(tree) <= SceneFile::kMaxDepth + 1, "loaded trees are bounded in depth");
        Stage::instance().getRunningScene()->addChild(tree);
        if (Timeline* timeline = Timeline::create("fuzz.csb")) {
            tree->runAction(timeline);
            timeline->setTimeSpeed(static_cast<float>(size % 7) * 0.75f);
            bool loop = false;
            for (const std::string& name : animationNames(data, size)) {
                timeline->play(name, loop = !loop);
                fuzz::stepAndDraw(3);
            }
            timeline->gotoFrameAndPause(static_cast<int>(size % 1000) - 100);
            timeline->gotoFrameAndPlay(-5, 40, true);
        }
        fuzz::stepAndDraw(2);
    }
    fuzz::tearDown();
    return 0;
}
