#pragma once
// Work done off the frame: decoding the pictures and sounds of the screens to
// come. Where there are threads it runs on worker threads at a lower priority
// than the frame loop; where there are none (the browser build) the same jobs
// run on the main thread between frames, in the idle time the host hands
// over. A job never touches the scene graph or the engine's services: it
// works on what it was given and hands its result to the main thread through
// the main-thread queue.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace engine {

class BackgroundWork {
public:
    using Job = std::function<void()>;
    using Clock = std::chrono::steady_clock;
    virtual ~BackgroundWork() = default;

    // Main thread, or a job of this work. Queues a job; jobs start in the order
    // posted. While cancelAndWait runs, nothing is queued.
    virtual void post(Job job) = 0;
    // Main thread, between frames: the host is idle until the deadline. The
    // threaded form waits until no job waits or runs, or the deadline passes;
    // the between-frames form runs jobs until then (one at least, if any waits).
    virtual void useIdleTime(Clock::time_point deadline) = 0;
    // Whether no job waits or runs.
    virtual bool idle() const = 0;
    // Main thread. Drops the jobs not started and waits for the running ones.
    virtual void cancelAndWait() = 0;
    // Whether jobs run on threads of their own (else between frames).
    virtual bool threaded() const = 0;
    // How many jobs may run at once.
    virtual int parallelism() const = 0;
};

// Work in steps, done by as many jobs at once as the background work runs:
// each job does one step and hands on to a new job, so that the between-frames
// form can stop between two steps, and a job that is cancelled is simply not
// replaced. Any thread.
class SteppedWork {
public:
    // step does one unit of the work and returns whether more units wait.
    explicit SteppedWork(std::function<bool()> step);
    SteppedWork(const SteppedWork&) = delete;
    SteppedWork& operator=(const SteppedWork&) = delete;
    // Says that units wait: posts jobs until as many run as may.
    void wake();

private:
    struct State;
    struct Slot;
    static void post(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

// Jobs on `threads` worker threads (at least one), started when the first job comes.
std::unique_ptr<BackgroundWork> makeThreadedWork(int threads);
// Jobs on the main thread, in the idle time between frames.
std::unique_ptr<BackgroundWork> makeBetweenFramesWork();
// Worker threads this process should use: one less than the cores it may run
// on, at least one and at most two, so that the frame loop keeps a core.
int defaultWorkerThreads();

// The platform's form: threaded where the platform has threads, between frames
// where it has none.
std::unique_ptr<BackgroundWork> makePlatformWork();

// The current engine context's background work (engine/context.h); any thread.
BackgroundWork& backgroundWork();
// Replaces it (tests, and a host that wants another form); the old one is
// cancelled and waited for first. Null restores the platform's form.
void setBackgroundWork(std::unique_ptr<BackgroundWork> work);

}  // namespace engine
