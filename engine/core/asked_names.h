#pragma once
// The names the game asks the engine for (scene files, nodes, animations,
// images, frame-animation pictures, sounds, particle files), each with the
// screens that asked: what an asset pack must hold, learned by playing the
// game. Off unless started; while off, noting a name is one test of a flag.
// Kept out of the trace, whose format other tools read.
//
// The screen that asked is the one being built when a scene is being built
// (from Scene::init until the stage is handed that scene), else the running one.
// Names asked before any screen runs go to the first screen handed over.
#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace engine {

enum class AskedKind { SceneFile, Node, Animation, Image, FramePicture, Sound, ParticleFile };

// One name as the pack must answer it. Node: "File.csb:path", the slash path
// below the file's root as loaded (embedded files included); Animation:
// "File.csb:name"; the others: the file name as asked, found through the search paths.
struct AskedName {
    AskedKind kind = AskedKind::SceneFile;
    std::string name;
    // By kind, then name. Spelled out: the libc++ of the browser build has no
    // three-way comparison of strings yet.
    bool operator==(const AskedName&) const = default;
    bool operator<(const AskedName& o) const { return kind != o.kind ? kind < o.kind : name < o.name; }
};

namespace asked {

// Forgets what was noted and starts noting.
void start();
// Stops noting; what was noted stays readable.
void stop();
bool isOn();
// Notes a name for the screen asking now. An empty name, or an absolute path (a
// file in the writable folder, not in the pack), is not a pack name and is ignored.
void note(AskedKind kind, const std::string& name);
// The same for a screen the caller knows asked (a scene still fading out plays
// its own animations); "" leaves it to the rule above.
void note(AskedKind kind, const std::string& name, const std::string& screen);
// Notes prefix + k + suffix for k = first..last: a family the game picks one of
// at run time (at random, or as the player chooses), so that a run that shows
// only some of them still names them all.
void noteFamily(AskedKind kind, const std::string& prefix, int first, int last, const std::string& suffix);

// The stage's and the scene's hooks: a scene starts being built; the stage is
// handed a scene (its screen claims what was asked while it was built); a
// scene starts running (later names are its own).
void sceneBuilding();
void sceneHandedOver(const std::string& screen);
void sceneRunning(const std::string& screen);

// Everything noted, each name with the screens that asked for it. Names asked
// that no screen has claimed yet (none handed over since) are under the screen "".
std::map<AskedName, std::set<std::string>> names();
// The names each screen asked for while it was being built or in the frame
// it started in (what its first frame needs), each with those screens: a part
// of names().
std::map<AskedName, std::set<std::string>> namesAskedWhileBuilding();

// What one engine context has noted (engine/context.h); the functions above
// use the current context's.
struct Notes {
    bool on = false;
    bool building = false;
    std::string running;            // the screen running, "" before the first
    int64_t runningSince = -1;      // the frame it started in (its build's frame)
    std::set<AskedName> unclaimed;  // asked while a screen was built, or before any ran
    std::map<AskedName, std::set<std::string>> names;
    std::map<AskedName, std::set<std::string>> askedBuilding;  // asked while that screen was built
    // The current context's.
    static Notes& current();
};

}  // namespace asked
}  // namespace engine
