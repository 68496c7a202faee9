#include "engine/core/background_work.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/core/main_queue.h"

namespace engine {
namespace {

// A worker gives way to the frame loop when both want the core.
[[maybe_unused]] constexpr int kWorkerNice = 10;  // Linux only

void lowerThisThreadsPriority() {
#if defined(__linux__)
    // On Linux a nice value is per thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNice);
#endif
}

class ThreadedWork final : public BackgroundWork {
public:
    explicit ThreadedWork(int threads) : threadCount_(std::max(1, threads)) {}
    ~ThreadedWork() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    ThreadedWork(const ThreadedWork&) = delete;
    ThreadedWork& operator=(const ThreadedWork&) = delete;

    void post(Job job) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (cancelling_) return;
            jobs_.push_back(std::move(job));
            if (threads_.empty())
                for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { loop(); });
        }
        wake_.notify_one();
    }

    void useIdleTime(Clock::time_point deadline) override {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait_until(lock, deadline, [this] { return jobs_.empty() && running_ == 0; });
    }

    bool idle() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_.empty() && running_ == 0;
    }

    void cancelAndWait() override {
        std::deque<Job> dropped;
        std::unique_lock<std::mutex> lock(mutex_);
        cancelling_ = true;
        dropped.swap(jobs_);
        idle_.wait(lock, [this] { return running_ == 0; });
        cancelling_ = false;
        lock.unlock();
        // Destroyed outside the lock: a job's captures may release anything.
    }

    bool threaded() const override { return true; }
    int parallelism() const override { return threadCount_; }

private:
    void loop() {
        lowerThisThreadsPriority();
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            ++running_;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            --running_;
            if (jobs_.empty() && running_ == 0) idle_.notify_all();
        }
    }

    const int threadCount_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<std::thread> threads_;
    int running_ = 0;
    bool stopping_ = false;
    bool cancelling_ = false;
};

class BetweenFramesWork final : public BackgroundWork {
public:
    void post(Job job) override { jobs_.push_back(std::move(job)); }

    void useIdleTime(Clock::time_point deadline) override {
        // One job at least, so that work moves on however short the idle time.
        bool first = true;
        while (!jobs_.empty() && (first || Clock::now() < deadline)) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            job();
            first = false;
        }
    }

    bool idle() const override { return jobs_.empty(); }
    void cancelAndWait() override { jobs_.clear(); }
    bool threaded() const override { return false; }
    int parallelism() const override { return 1; }

private:
    std::deque<Job> jobs_;
};

}  // namespace

std::unique_ptr<BackgroundWork> makePlatformWork() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return makeBetweenFramesWork();
#else
    return makeThreadedWork(defaultWorkerThreads());
#endif
}

std::unique_ptr<BackgroundWork> makeThreadedWork(int threads) { return std::make_unique<ThreadedWork>(threads); }

std::unique_ptr<BackgroundWork> makeBetweenFramesWork() { return std::make_unique<BetweenFramesWork>(); }

int defaultWorkerThreads() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
    return std::clamp(cores - 1, 1, 2);
}

struct SteppedWork::State {
    std::function<bool()> step;
    std::mutex mutex;
    int jobs = 0;  // queued or running; a job dropped unrun counts itself out
};

// Alive while its job is queued or running (copies of the job share it).
struct SteppedWork::Slot {
    std::shared_ptr<State> state;
    explicit Slot(std::shared_ptr<State> s) : state(std::move(s)) {
        std::lock_guard<std::mutex> lock(state->mutex);
        ++state->jobs;
    }
    ~Slot() {
        std::lock_guard<std::mutex> lock(state->mutex);
        --state->jobs;
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
};

SteppedWork::SteppedWork(std::function<bool()> step) : state_(std::make_shared<State>()) {
    state_->step = std::move(step);
}

void SteppedWork::wake() {
    const int wanted = backgroundWork().parallelism();
    for (int i = 0; i < wanted; ++i) {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (state_->jobs >= wanted) return;
        }
        post(state_);
    }
}

void SteppedWork::post(const std::shared_ptr<State>& state) {
    auto slot = std::make_shared<Slot>(state);
    backgroundWork().post([slot] {
        // The next job is posted before this one's slot ends, so the count never falls short meanwhile.
        if (slot->state->step()) post(slot->state);
    });
}

}  // namespace engine
