// brightvale --check-pack as an artist meets it: the placeholder pack holds
// every name the game asks for; a copy with a scene file, a node, an animation
// and a sound taken out, a scene file that is not JSON and a picture that is
// not a PNG is reported line by line, each with the screens that need it, and
// the program exits 1. What is broken is picked from the game's own list, so
// the test follows the game when names change.
#include "app/pack_check.h"

#include <gtest/gtest.h>
#include <jansson.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/pack_names.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace {

using engine::AskedKind;
using engine::AskedName;
namespace fs = std::filesystem;

// The scene files some other scene file of the pack embeds ("file" of a node).
std::set<std::string> embeddedFiles(const std::string& pack) {
    std::set<std::string> out;
    std::vector<json_t*> stack;
    for (const auto& entry : fs::recursive_directory_iterator(pack + "/scenes")) {
        json_t* root = json_load_file(entry.path().c_str(), 0, nullptr);
        if (!root) continue;
        stack.push_back(json_object_get(root, "root"));
        while (!stack.empty()) {
            json_t* node = stack.back();
            stack.pop_back();
            if (json_t* f = json_object_get(node, "file"); json_is_string(f)) out.insert(json_string_value(f));
            size_t i;
            json_t* child;
            json_array_foreach(json_object_get(node, "children"), i, child) stack.push_back(child);
        }
        json_decref(root);
    }
    return out;
}

// The node object at path below the file's own root, not through an embedded file; null when not there.
json_t* nodeAt(json_t* root, const std::string& path, json_t** parentOut) {
    json_t* node = json_object_get(root, "root");
    json_t* parent = nullptr;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        if (json_object_get(node, "file")) return nullptr;
        json_t* next = nullptr;
        size_t i;
        json_t* child;
        json_array_foreach(json_object_get(node, "children"), i, child) {
            json_t* name = json_object_get(child, "name");
            if (!next && json_is_string(name) && part == json_string_value(name)) next = child;
        }
        if (!next) return nullptr;
        parent = node;
        node = next;
    }
    if (parentOut) *parentOut = parent;
    return node;
}

// Removes the array element equal (by identity) to item, or whose "name" is name.
void removeFrom(json_t* array, json_t* item, const std::string& name = "") {
    for (size_t i = 0; i < json_array_size(array); ++i) {
        json_t* e = json_array_get(array, i);
        json_t* n = json_object_get(e, "name");
        if (e == item || (item == nullptr && json_is_string(n) && name == json_string_value(n))) {
            json_array_remove(array, i);
            return;
        }
    }
}

struct Broken {
    AskedName name;
    std::string what;  // as the report says it
};

// The first screen of a name, as its report line starts.
std::string firstScreen(const AskedName& name) { return *bv::gamePackNames().at(name).begin(); }

class BrokenCopy : public ::testing::Test {
protected:
    void SetUp() override {
        pack = dir.path() + "/pack";
        fs::copy(BV_TEST_ASSETS, pack, fs::copy_options::recursive);
        const bv::PackNames& names = bv::gamePackNames();
        const std::set<std::string> embedded = embeddedFiles(pack);
        std::set<std::string> used;  // files broken already: each case breaks a file of its own
        auto pick = [&](AskedKind kind, auto&& fits) -> AskedName {
            for (const auto& entry : names)
                if (entry.first.kind == kind && !used.count(bv::sceneFileOf(entry.first)) && fits(entry.first)) {
                    used.insert(bv::sceneFileOf(entry.first));
                    return entry.first;
                }
            ADD_FAILURE() << "the list has no " << bv::kindDescription(kind) << " to break";
            return {};
        };
        auto any = [](const AskedName&) { return true; };
        // A scene file no other file embeds breaks alone: what the list names in it is not checked then.
        auto alone = [&](const AskedName& n) { return !embedded.count(n.name); };

        const AskedName scene = pick(AskedKind::SceneFile, alone);
        fs::remove(pack + "/scenes/" + scene.name);
        broken.push_back({scene, "missing"});

        const AskedName node = pick(AskedKind::Node, [&](const AskedName& n) {
            // A node of a file no other embeds, in its own tree, that no other listed node is below.
            if (embedded.count(bv::sceneFileOf(n))) return false;
            for (const auto& entry : names)
                if (entry.first.kind == AskedKind::Node && entry.first.name.rfind(n.name + "/", 0) == 0) return false;
            json_t* root = json_load_file((pack + "/scenes/" + bv::sceneFileOf(n)).c_str(), 0, nullptr);
            const bool own = root && nodeAt(root, bv::partInSceneFile(n), nullptr);
            json_decref(root);
            return own;
        });
        editScene(bv::sceneFileOf(node), [&](json_t* root) {
            json_t* parent = nullptr;
            json_t* gone = nodeAt(root, bv::partInSceneFile(node), &parent);
            removeFrom(json_object_get(parent, "children"), gone);
        });
        broken.push_back({node, "not in " + bv::sceneFileOf(node)});

        const AskedName animation = pick(AskedKind::Animation, any);
        editScene(bv::sceneFileOf(animation), [&](json_t* root) {
            removeFrom(json_object_get(root, "animations"), nullptr, bv::partInSceneFile(animation));
        });
        broken.push_back({animation, "not in " + bv::sceneFileOf(animation)});

        const AskedName sound = pick(AskedKind::Sound, any);
        fs::remove(pack + "/" + sound.name);
        broken.push_back({sound, "missing"});

        const AskedName notJson = pick(AskedKind::SceneFile, alone);
        dir.write("pack/scenes/" + notJson.name, "{ \"root\": ");
        broken.push_back({notJson, "malformed: not valid JSON: "});

        const AskedName notPng = pick(AskedKind::Image, any);
        dir.write("pack/" + notPng.name, "<html>not found</html>");
        broken.push_back({notPng, "malformed: not a PNG file"});
    }

    template <class Edit>
    void editScene(const std::string& file, Edit edit) {
        const std::string path = pack + "/scenes/" + file;
        json_t* root = json_load_file(path.c_str(), 0, nullptr);
        ASSERT_NE(root, nullptr) << path;
        edit(root);
        json_dump_file(root, path.c_str(), JSON_INDENT(1));
        json_decref(root);
    }

    bvtest::TempDir dir;
    std::string pack;
    std::vector<Broken> broken;
};

TEST(PackCheck, ThePlaceholderPackHoldsEveryNameTheGameAsksFor) {
    bvtest::TempDir dir;
    const bvtest::ProgramRun run = bvtest::runProgram(dir.path(), std::string("--check-pack ") + BV_TEST_ASSETS);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(BV_TEST_ASSETS) + ": the pack holds every one of the " +
                           std::to_string(bv::gamePackNames().size()) + " names the game asks for\n");
}

TEST_F(BrokenCopy, EachProblemIsReportedOnceWithTheScreensThatNeedIt) {
    const bvtest::ProgramRun run = bvtest::runProgram(dir.path(), "--check-pack " + pack);
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines;
    std::istringstream in(run.err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const Broken& b : broken) {
        const std::string says =
            std::string(": ") + bv::kindDescription(b.name.kind) + " " + b.name.name + ": " + b.what;
        const auto n = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(firstScreen(b.name), 0) == 0 && line.find(says) != std::string::npos;
        });
        EXPECT_EQ(n, 1) << "one line with \"" << firstScreen(b.name) << "..." << says << "\" in:\n" << run.err;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), pack + ": 4 missing, 2 malformed, of the " + std::to_string(bv::gamePackNames().size()) +
                                " names the game asks for")
        << "and nothing else:\n"
        << run.err;
}

}  // namespace
