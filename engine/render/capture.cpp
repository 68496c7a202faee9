#include "engine/render/capture.h"

#include <chrono>

#include "engine/core/background_work.h"
#include "engine/core/log.h"
#include "engine/core/main_queue.h"
#include "engine/core/trace.h"
#include "engine/graphics/framebuffer.h"
#include "engine/graphics/image.h"
#include "engine/graphics/texture.h"
#include "engine/scene/node.h"
#include "engine/storage/files.h"
#include "engine/storage/temporary_file.h"

namespace engine {
namespace {

// A capture names a file in the writable folder, never a path out of it.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool writePng(const std::string& path, const uint8_t* premultiplied, int width, int height, std::string& error) {
    // Written beside the target and renamed into place, so a reader never sees
    // half a file and a failed write leaves the previous capture intact. PNG
    // stores straight alpha; the frame is premultiplied (and normally opaque).
    TemporaryFile part(path);
    if (!part.ok()) {
        error = part.error();
        return false;
    }
    return encodePngFile(part.path(), premultiplied, width, height, true, error, true) && part.commit(error);
}

}  // namespace

ScreenCapture::ScreenCapture() = default;

ScreenCapture::~ScreenCapture() { finishWriting(); }

void ScreenCapture::finishWriting() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void ScreenCapture::request(CaptureCallback callback, const std::string& fileName, Node* owner) {
    Request r;
    r.callback = std::move(callback);
    r.fileName = fileName;
    r.hasOwner = owner != nullptr;
    r.owner = owner;
    std::string folder = Files::instance().getWritablePath();
    if (!isPlainFileName(fileName)) {
        r.refusal = "not a plain file name";
    } else if (folder.empty()) {
        r.refusal = "no writable folder";
    } else {
        if (folder.back() != '/') folder += '/';
        r.path = folder + fileName;
    }
    requested_.push_back(std::move(r));
}

void ScreenCapture::onFrameDrawn(const Framebuffer& frame) {
    if (requested_.empty()) return;
    std::vector<Request> batch;
    batch.swap(requested_);
    std::shared_ptr<Frame> copy;
    if (!frame.empty()) {
        copy = std::make_shared<Frame>();
        copy->width = frame.width();
        copy->height = frame.height();
        copy->pixels.assign(frame.data(), frame.data() + frame.byteSize());
    }
    for (Request& r : batch) {
        const uint64_t id = nextId_++;
        std::string path = r.path;
        std::string refusal = copy ? r.refusal : "nothing was drawn";
        writing_.emplace(id, std::move(r));
        if (!refusal.empty()) {
            // Refused at once, but still reported after this frame like any other outcome.
            postCompletion(id, false, std::move(refusal));
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back({id, std::move(path), copy, token_});
            ++inFlight_;
            // Without threads (the browser build) the frame waits for waitUntilIdle, between frames.
            if (!worker_.joinable() && backgroundWork().threaded()) worker_ = std::thread([this] { workerLoop(); });
        }
        wake_.notify_one();
    }
}

void ScreenCapture::postCompletion(uint64_t id, bool ok, std::string error) {
    std::weak_ptr<Token> alive = token_;
    MainThreadQueue::instance().post([this, alive, id, ok, error = std::move(error)] {
        if (alive.lock()) finish(id, ok, error);
    });
}

void ScreenCapture::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and everything handed over is written
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        write(std::move(job));
        lock.lock();
        --inFlight_;
        idle_.notify_all();
    }
}

void ScreenCapture::write(Job job) {
    std::string error;
    const bool ok = writePng(job.path, job.frame->pixels.data(), job.frame->width, job.frame->height, error);
    // Written, an opaque frame is the very picture the file decodes to: the
    // completion hands it to the texture cache, so no screen decodes it again.
    std::shared_ptr<Frame> written;
    if (ok) {
        bool opaque = true;
        const uint8_t* p = job.frame->pixels.data();
        for (size_t i = 3; opaque && i < job.frame->pixels.size(); i += 4) opaque = p[i] == 255;
        if (opaque) written = std::move(job.frame);
    }
    job.frame.reset();
    MainThreadQueue::instance().post(
        [this, alive = std::move(job.alive), id = job.id, ok, error = std::move(error), written] {
            if (alive.lock()) finish(id, ok, error, written);
        });
}

void ScreenCapture::finish(uint64_t id, bool ok, const std::string& error, const std::shared_ptr<Frame>& frame) {
    auto it = writing_.find(id);
    if (it == writing_.end()) return;  // forgotten by reset()
    Request r = std::move(it->second);
    writing_.erase(it);
    if (ok) {
        // A sprite made from the file afterwards must show this capture, not a
        // cached older one: the frame just written, where it is kept, else a fresh decode.
        TextureCache& cache = TextureCache::instance();
        cache.removeTextureForKey(r.fileName);
        if (frame) {
            Image image;
            image.width = frame->width;
            image.height = frame->height;
            image.premultiplied = true;
            image.opaque = true;
            // The last completion of a frame takes its pixels; others copy them.
            if (frame.use_count() == 1)
                image.pixels = std::move(frame->pixels);
            else
                image.pixels = frame->pixels;
            auto* texture = new Texture(std::move(image), r.path);
            cache.addTexture(r.path, texture);
            texture->release();  // the cache holds it now
        } else {
            cache.removeTextureForKey(r.path);
        }
    } else {
        logWarning("screen capture %s failed: %s", r.fileName.c_str(), error.c_str());
    }
    trace::emit("capture", {{"file", r.fileName}, {"ok", ok}});
    if (r.hasOwner && !r.owner.get()) return;
    if (r.callback) r.callback(ok, r.path);
}

bool ScreenCapture::waitUntilIdle(double maxSeconds) {
    if (!backgroundWork().threaded()) {
        // No threads: the frames handed over are written here and now, between two frames.
        while (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            write(std::move(job));
            --inFlight_;
        }
        return true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(maxSeconds), [this] { return inFlight_ == 0; });
}

void ScreenCapture::reset() {
    requested_.clear();
    writing_.clear();
}

void captureScreen(CaptureCallback callback, const std::string& fileName, Node* owner) {
    ScreenCapture::instance().request(std::move(callback), fileName, owner);
}

}  // namespace engine
