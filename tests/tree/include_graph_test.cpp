// The tree's rooms: every quoted #include of engine/, game/, platform/ and app/
// read from the sources, and the folders they join checked against the order
// the layout gives them. The layers stand engine <- game <- platform <- app;
// inside engine/ and game/ the folders stand one above the other as kLevels
// has them, and a folder includes only its own files and those of lower rows.
// No cycle between folders either way, and no exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The layers from the bottom up; a layer may include only itself and those below.
const std::vector<std::string> kLayers = {"engine", "game", "platform", "app"};

// The folders of engine/ and game/ from the bottom up, one row a level; a file
// directly in engine/ belongs to "engine", the top of the engine. Folders on
// one row may not include each other.
// clang-format off
const std::vector<std::vector<std::string>> kLevels = {
    {"engine/core"},
    {"engine/storage"},
    {"engine/net"},  // downloads land as the storage's temporary files do
    {"engine/audio"},
    {"engine/graphics"},  // pictures and their drawing: below the scene graph
    {"engine/scene"},
    {"engine/action", "engine/input"},
    {"engine/ui"},
    {"engine/timeline"},
    {"engine/render"},  // the renderer and screen capture: above the scene graph
    {"engine"},         // the stage and the engine context
    {"game/bridge"},
    {"game/services"},
    {"game/screen"},
    {"game/ads"},
    {"game/scenes"},
    {"game/shell"},
};
// clang-format on

struct Include {
    std::string file;      // the including file, relative to the tree
    std::string target;    // the included path as written
    std::string from, to;  // their folders
};

// The folder a tree path belongs to: "engine/scene", "game/ads", or the layer
// itself for platform/, app/ and files directly in engine/.
std::string folderOf(const std::string& path) {
    const size_t first = path.find('/');
    std::string layer = path.substr(0, first);
    if (layer != "engine" && layer != "game") return layer;
    const size_t second = path.find('/', first + 1);
    return second == std::string::npos ? layer : path.substr(0, second);
}

std::string layerOf(const std::string& folder) { return folder.substr(0, folder.find('/')); }

int rankOf(const std::vector<std::string>& order, const std::string& name) {
    const auto at = std::find(order.begin(), order.end(), name);
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

int levelOf(const std::string& folder) {
    for (size_t i = 0; i < kLevels.size(); ++i)
        if (std::find(kLevels[i].begin(), kLevels[i].end(), folder) != kLevels[i].end()) return static_cast<int>(i);
    return -1;
}

// Every quoted include of a source under the four layers that names a file of one of them.
std::vector<Include> readIncludes() {
    static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)")re");
    const fs::path root = BV_SOURCE_DIR;
    std::vector<Include> out;
    for (const std::string& layer : kLayers) {
        for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line)) {
                if (!std::regex_search(line, m, kInclude)) continue;
                const std::string target = m[1];
                if (rankOf(kLayers, target.substr(0, target.find('/'))) < 0) continue;
                out.push_back({file, target, folderOf(file), folderOf(target)});
            }
        }
    }
    return out;
}

// Why an include inside engine/ or game/ breaks the order of its folders, or ""
// when it keeps it (a folder's own files and those of lower rows).
std::string orderBreak(const Include& i) {
    if (i.from == i.to || layerOf(i.from) != layerOf(i.to) || levelOf(i.from) < 0 || levelOf(i.to) < 0) return "";
    if (levelOf(i.to) < levelOf(i.from)) return "";
    return i.from + " may not include " + i.to +
           (levelOf(i.to) == levelOf(i.from) ? " (a folder beside it)" : " (a folder above it)");
}

// A cycle of the folder graph as "a -> b -> ... -> a", or "" when there is none.
std::string findCycle(const std::map<std::string, std::set<std::string>>& graph) {
    std::map<std::string, int> state;  // 1 on the current path, 2 done
    std::vector<std::string> path;
    std::string cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        if (const auto out = graph.find(node); out != graph.end())
            for (const std::string& next : out->second) {
                if (state[next] == 1) {
                    for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at)
                        cycle += *at + " -> ";
                    cycle += next;
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto& [node, _] : graph)
        if (state[node] == 0 && visit(node)) return cycle;
    return "";
}

class IncludeGraph : public ::testing::Test {
protected:
    static void SetUpTestSuite() { includes = new std::vector<Include>(readIncludes()); }
    static void TearDownTestSuite() { delete includes; }
    static inline std::vector<Include>* includes = nullptr;
};

TEST_F(IncludeGraph, TheTreeIsRead) {
    // A handful of includes that are there whatever the layout: the test reads the tree it checks.
    ASSERT_GT(includes->size(), 500u);
    int engineToEngine = 0, gameToEngine = 0, appToGame = 0;
    for (const Include& i : *includes) {
        engineToEngine += layerOf(i.from) == "engine" && layerOf(i.to) == "engine";
        gameToEngine += layerOf(i.from) == "game" && layerOf(i.to) == "engine";
        appToGame += i.from == "app" && layerOf(i.to) == "game";
    }
    EXPECT_GT(engineToEngine, 0);
    EXPECT_GT(gameToEngine, 0);
    EXPECT_GT(appToGame, 0);
}

TEST_F(IncludeGraph, NoLayerIncludesALayerAboveIt) {
    for (const Include& i : *includes)
        EXPECT_LE(rankOf(kLayers, layerOf(i.to)), rankOf(kLayers, layerOf(i.from)))
            << i.file << " includes " << i.target << ": " << layerOf(i.from) << " may not include " << layerOf(i.to)
            << " (engine <- game <- platform <- app)";
}

TEST_F(IncludeGraph, EveryFolderOfTheEngineAndTheGameHasItsPlace) {
    std::set<std::string> folders;
    for (const Include& i : *includes)
        for (const std::string& f : {i.from, i.to})
            if (layerOf(f) == "engine" || layerOf(f) == "game") folders.insert(f);
    for (const std::string& f : folders)
        EXPECT_GE(levelOf(f), 0) << f << " has no place in the order: give it a row of kLevels";
}

TEST_F(IncludeGraph, InsideTheEngineAndTheGameNoFolderIncludesOneAboveItOrBesideIt) {
    for (const Include& i : *includes)
        if (const std::string why = orderBreak(i); !why.empty())
            ADD_FAILURE() << i.file << " includes " << i.target << ": " << why;
}

TEST_F(IncludeGraph, NoCycleBetweenFolders) {
    std::map<std::string, std::set<std::string>> graph;
    for (const Include& i : *includes)
        if (i.from != i.to) graph[i.from].insert(i.to);
    EXPECT_EQ(findCycle(graph), "") << "folders that include each other";
}

// The check itself, on a small graph: the cycles it must see and the ones it must not invent.
TEST(IncludeGraphCheck, FindsACycleAndOnlyACycle) {
    EXPECT_EQ(findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
    EXPECT_EQ(findCycle({{"a", {"b", "c"}}, {"b", {"c"}}}), "");
    EXPECT_EQ(findCycle({{"x", {"a"}}, {"a", {"b"}}, {"b", {"a"}}}), "a -> b -> a");
    EXPECT_EQ(folderOf("engine/stage.h"), "engine");
    EXPECT_EQ(folderOf("engine/graphics/raster.cpp"), "engine/graphics");
    EXPECT_EQ(folderOf("game/scenes/spa.h"), "game/scenes");
    EXPECT_EQ(folderOf("platform/desktop/paint.h"), "platform");
    EXPECT_EQ(folderOf("app/driver.h"), "app");
}

// The order check on single includes: down and within a folder pass; up or beside fails.
TEST(IncludeGraphCheck, RefusesAnIncludeUpOrBeside) {
    const auto include = [](const std::string& file, const std::string& target) {
        return Include{file, target, folderOf(file), folderOf(target)};
    };
    EXPECT_EQ(orderBreak(include("engine/stage.cpp", "engine/scene/scene.h")), "");
    EXPECT_EQ(orderBreak(include("engine/scene/node.cpp", "engine/scene/node.h")), "");
    EXPECT_EQ(orderBreak(include("game/shell/map.cpp", "engine/stage.h")), "") << "between layers is the layers' test";
    EXPECT_EQ(orderBreak(include("engine/scene/scene.cpp", "engine/stage.h")),
              "engine/scene may not include engine (a folder above it)");
    EXPECT_EQ(orderBreak(include("engine/graphics/texture.cpp", "engine/render/renderer.h")),
              "engine/graphics may not include engine/render (a folder above it)");
    EXPECT_EQ(orderBreak(include("engine/action/ease.cpp", "engine/input/events.h")),
              "engine/action may not include engine/input (a folder beside it)");
    EXPECT_EQ(orderBreak(include("game/scenes/spa.cpp", "game/shell/map.h")),
              "game/scenes may not include game/shell (a folder above it)");
}

}  // namespace
