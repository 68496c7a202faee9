#pragma once
// Screen capture: the next drawn frame is written as a PNG into the writable
// folder. Encoding runs on a worker thread; the completion comes back through
// the main-thread queue, so the frame loop never waits for it. Where there are
// no threads (the browser build), the frame is encoded in waitUntilIdle(),
// which that host calls between frames.
//
// The frame loop's part: in a frame's draw phase, draw when captureRequested()
// is true and hand the finished frame to onFrameDrawn(). A host that must be
// deterministic (headless) calls waitUntilIdle() after each frame, so that a
// completion always runs in the next frame's queue drain.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ref.h"
#include "engine/graphics/image.h"

namespace engine {

class Framebuffer;
class Node;

// Completion of a capture: whether the file was written, and its full path.
using CaptureCallback = std::function<void(bool succeeded, const std::string& path)>;

class ScreenCapture {
public:
    // The current engine context's (engine/context.h).
    static ScreenCapture& instance();
    ScreenCapture();
    // Waits for frames being written; their completions are dropped.
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Main thread. Captures the next drawn frame into fileName (a plain file name,
    // no folders) in the writable folder; callback runs on the main thread once,
    // after that frame. With an owner, the callback is skipped if the owner has
    // been destroyed by then (the `capture` trace event is still recorded).
    void request(CaptureCallback callback, const std::string& fileName, Node* owner = nullptr);
    // Whether a capture waits for the next frame to be drawn.
    bool captureRequested() const { return !requested_.empty(); }
    // Main thread, after a frame is drawn: copies the frame and starts writing it
    // for every waiting request. Costs one copy of the pixels on this thread.
    void onFrameDrawn(const Framebuffer& frame);
    // Blocks until every handed frame is written and its completion posted, or
    // maxSeconds pass (without threads: writes them now). Returns whether
    // nothing is left in flight.
    bool waitUntilIdle(double maxSeconds);
    // Captures handed to the worker whose completion has not run yet.
    size_t pendingCount() const { return writing_.size(); }
    // Forgets waiting requests and drops the completions still to come (stage reset).
    void reset();
    // Stops the worker once the frames handed to it are written (their
    // completions are dropped). Later captures are not written.
    void finishWriting();

private:
    struct Request {
        CaptureCallback callback;
        std::string fileName;
        std::string path;     // empty when refused
        std::string refusal;  // why it cannot be written, or empty
        bool hasOwner = false;
        WeakRef<Node> owner;
    };
    struct Frame {
        int width = 0, height = 0;
        PixelBytes pixels;  // premultiplied RGBA
    };
    // Alive while this object is; completions posted to the main thread check it.
    struct Token {};
    struct Job {
        uint64_t id;
        std::string path;
        std::shared_ptr<Frame> frame;
        std::weak_ptr<Token> alive;
    };

    void finish(uint64_t id, bool ok, const std::string& error, const std::shared_ptr<Frame>& frame = nullptr);
    void workerLoop();
    // Encodes and writes one frame, then posts its completion (the worker, or waitUntilIdle without threads).
    void write(Job job);
    void postCompletion(uint64_t id, bool ok, std::string error);

    // Main thread only.
    std::vector<Request> requested_;
    std::map<uint64_t, Request> writing_;
    uint64_t nextId_ = 1;
    std::shared_ptr<Token> token_ = std::make_shared<Token>();

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    size_t inFlight_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

// Captures the next drawn frame into fileName in the writable folder (see ScreenCapture::request).
void captureScreen(CaptureCallback callback, const std::string& fileName, Node* owner = nullptr);

}  // namespace engine
