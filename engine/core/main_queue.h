#pragma once
// The one thread-safe entry into the engine: other threads post work here and
// the stage runs it on the main thread once a frame.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    // The current engine context's (engine/context.h).
    static MainThreadQueue& instance();
    // Safe from any thread. The task runs on the main thread at the next drain.
    void post(std::function<void()> task);
    // Runs the tasks queued so far (tasks posted while running wait for the next drain).
    void drain();
    // Drops the tasks queued so far without running them (the application has ended).
    void discard();
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
