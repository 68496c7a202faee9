#pragma once
// The engine context: every service of the engine, made fresh together and
// owned by whoever makes the context (a host's main(), a test). The services'
// accessors (Stage::instance(), EventDispatcher::instance(), trace::emit, the
// log functions, ...) reach the current context's: the one made last that
// still lives. Code that runs without a host (a library host such as the JNI
// bridge, tools, benchmarks) gets a default context on first use, made once
// and never destroyed.
//
// A process that ends through exit() (Xlib does when the display goes away)
// does not destroy a context that a function's frame owns, so nothing of the
// scene graph is torn down then into services already gone.
#include <memory>

#include "engine/audio/audio_engine.h"
#include "engine/core/asked_names.h"
#include "engine/core/background_work.h"
#include "engine/core/log.h"
#include "engine/core/main_queue.h"
#include "engine/core/ref.h"
#include "engine/core/trace.h"
#include "engine/graphics/texture.h"
#include "engine/input/event_dispatcher.h"
#include "engine/net/address_rule.h"
#include "engine/render/capture.h"
#include "engine/scene/action_manager.h"
#include "engine/scene/view.h"
#include "engine/stage.h"
#include "engine/storage/files.h"
#include "engine/storage/settings_store.h"
#include "engine/timeline/scene_file.h"
#include "engine/timeline/timeline.h"

namespace engine {

class Context {
public:
    // Makes every service in its start state and makes this context the current
    // one until it is destroyed. Main thread only, as is destroying it.
    Context();
    // Stops the background work, ends the running scenes and lets go of what
    // they held; the context made before becomes current again. Contexts nest:
    // each is destroyed before the one made before it.
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The current context (any thread).
    static Context& current();

    LogState& log() { return log_; }
    trace::TraceState& trace() { return trace_; }
    asked::Notes& askedNames() { return asked_; }
    MainThreadQueue& mainQueue() { return mainQueue_; }
    AutoreleasePool& autoreleasePool() { return autorelease_; }
    BackgroundWork& backgroundWork() { return *work_; }
    // Replaces the background work, cancelling and waiting for the old one
    // first; null restores the platform's default.
    void setBackgroundWork(std::unique_ptr<BackgroundWork> work);
    Files& files() { return files_; }
    SettingsStore& settings() { return settings_; }
    AudioEngine& audio() { return audio_; }
    TextureCache& textures() { return textures_; }
    ActionManager& actions() { return actions_; }
    EventDispatcher& dispatcher() { return dispatcher_; }
    View& view() { return view_; }
    Stage& stage() { return stage_; }
    ScreenCapture& capture() { return capture_; }
    net::ConnectRule& connectRule() { return connectRule_; }
    Timeline::ParsedFiles& parsedTimelines() { return timelines_; }
    SceneFile::Origins& sceneFileOrigins() { return origins_; }

private:
    // Restores the context before when it is destroyed, after every service:
    // what a service does while it is destroyed (a worker's last post) still
    // reaches this context.
    struct Registration {
        Context* previous;
        ~Registration();
    };

    // In the order they are made; each is destroyed before those it uses.
    Registration registration_;
    LogState log_;
    trace::TraceState trace_;
    asked::Notes asked_;
    MainThreadQueue mainQueue_;
    AutoreleasePool autorelease_;
    std::unique_ptr<BackgroundWork> work_;  // its jobs post to the main-thread queue
    Files files_;
    SettingsStore settings_;
    net::ConnectRule connectRule_;
    AudioEngine audio_;
    TextureCache textures_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    View view_;
    Timeline::ParsedFiles timelines_;
    SceneFile::Origins origins_;
    Stage stage_;
    ScreenCapture capture_;
};

// The current context.
inline Context& context() { return Context::current(); }

}  // namespace engine
