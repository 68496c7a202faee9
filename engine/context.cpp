#include "engine/context.h"

#include <atomic>
#include <cstdlib>

#include "engine/core/misuse.h"

namespace engine {
namespace {

// Written on the main thread only (a context made or destroyed); read from
// any thread (a worker's post, a log line).
std::atomic<Context*> g_current{nullptr};

// A process that ends through exit() destroys no context; the photo being
// written is finished all the same, as the file a player waits for.
void finishWritesAtExit() {
    if (Context* c = g_current.load()) c->capture().finishWriting();
}

}  // namespace

Context::Context() : registration_{g_current.load()}, work_(makePlatformWork()) {
    static const bool atExit = std::atexit(finishWritesAtExit) == 0;
    (void)atExit;
    g_current = this;
}

Context::~Context() {
    if (BV_MISUSE_IF(g_current.load() != this, "an engine context destroyed while one made after it lives"))
        g_current = this;  // what follows is this context's
    // Nothing runs off the frame any more, then the scenes end while every
    // service they leave is still there.
    work_->cancelAndWait();
    capture_.reset();
    stage_.reset();
    mainQueue_.discard();
    // What the scenes let go of is released here, and what that releases in turn.
    while (autorelease_.size() > 0) autorelease_.drain();
    textures_.purge();
    audio_.setBackend(nullptr);
}

Context::Registration::~Registration() { g_current = previous; }

Context& Context::current() {
    if (Context* c = g_current.load()) return *c;
    // Made once, on first use without a host's context, and never destroyed.
    static Context* const fallback = new Context;
    return *fallback;
}

void Context::setBackgroundWork(std::unique_ptr<BackgroundWork> work) {
    work_->cancelAndWait();
    work_ = work ? std::move(work) : makePlatformWork();
}

// Every service's accessor: the current context's.
Stage& Stage::instance() { return context().stage(); }
View& View::instance() { return context().view(); }
ScreenCapture& ScreenCapture::instance() { return context().capture(); }
EventDispatcher& EventDispatcher::instance() { return context().dispatcher(); }
ActionManager& ActionManager::instance() { return context().actions(); }
TextureCache& TextureCache::instance() { return context().textures(); }
AudioEngine& AudioEngine::instance() { return context().audio(); }
SettingsStore& SettingsStore::instance() { return context().settings(); }
Files& Files::instance() { return context().files(); }
AutoreleasePool& AutoreleasePool::instance() { return context().autoreleasePool(); }
MainThreadQueue& MainThreadQueue::instance() { return context().mainQueue(); }
BackgroundWork& backgroundWork() { return context().backgroundWork(); }
void setBackgroundWork(std::unique_ptr<BackgroundWork> work) { context().setBackgroundWork(std::move(work)); }
LogState& LogState::current() { return context().log(); }
trace::TraceState& trace::TraceState::current() { return context().trace(); }
asked::Notes& asked::Notes::current() { return context().askedNames(); }
net::ConnectRule& net::currentConnectRule() { return context().connectRule(); }
Timeline::ParsedFiles& Timeline::ParsedFiles::current() { return context().parsedTimelines(); }
SceneFile::Origins& SceneFile::Origins::current() { return context().sceneFileOrigins(); }

}  // namespace engine
