#include "engine/graphics/texture_prefetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/background_work.h"
#include "engine/core/main_queue.h"

namespace engine {

FileStamp FileStamp::of(const std::string& path) {
    FileStamp s;
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.valid = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

bool isPackFile(const std::string& path, const Files::Lookup& lookup) {
    return !lookup.root.empty() && path.starts_with(lookup.root) &&
           (lookup.writable.empty() || !path.starts_with(lookup.writable)) && path.find("/..") == std::string::npos;
}

// What the main thread and the workers share, under its mutex.
struct PicturePrefetcher::Shared {
    mutable std::mutex mutex;
    std::deque<std::string> pending;  // in order
    std::set<std::string> inFlight;   // taken by a worker, not yet back on the main thread
    // Files that could not be decoded, as they were: not tried again while unchanged.
    std::map<std::string, FileStamp> refused;
    Files::Lookup lookup;
    size_t room = 0;
    size_t reserved = 0;   // bytes admitted for decodes not yet handed over
    uint64_t session = 1;  // a reset starts another: what the last one decoded is dropped
    Arrival arrival;       // main thread only

    // Pictures are admitted to the room in the order they were taken, so that
    // a likelier one is never passed over for a less likely one taken after it
    // by another worker: each taken picture has a turn, and passes it once.
    std::condition_variable turnPassed;
    uint64_t nextTaken = 0;
    uint64_t nextTurn = 0;
    std::set<uint64_t> passed;
    void pass(uint64_t turn) {
        passed.insert(turn);
        while (passed.erase(nextTurn)) ++nextTurn;
        turnPassed.notify_all();
    }
};

PicturePrefetcher::PicturePrefetcher(Arrival arrival)
    : shared_(std::make_shared<Shared>()), work_([weak = std::weak_ptr<Shared>(shared_)] {
          const std::shared_ptr<Shared> shared = weak.lock();
          return shared && decodeOne(shared);
      }) {
    shared_->arrival = std::move(arrival);
}

PicturePrefetcher::~PicturePrefetcher() { reset(); }

void PicturePrefetcher::want(const std::vector<std::string>& names, Files::Lookup lookup) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->pending.clear();
        for (const std::string& name : names)
            if (!shared_->inFlight.count(name)) shared_->pending.push_back(name);
        shared_->lookup = std::move(lookup);
        if (shared_->pending.empty()) return;
    }
    work_.wake();
}

void PicturePrefetcher::setRoom(size_t bytes) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->room = bytes;
}

void PicturePrefetcher::withdraw(const std::string& name) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    auto& pending = shared_->pending;
    pending.erase(std::remove(pending.begin(), pending.end(), name), pending.end());
}

bool PicturePrefetcher::isPending(const std::string& name) const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->inFlight.count(name) ||
           std::find(shared_->pending.begin(), shared_->pending.end(), name) != shared_->pending.end();
}

void PicturePrefetcher::reset() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->pending.clear();
    shared_->inFlight.clear();
    shared_->refused.clear();
    shared_->reserved = 0;
    ++shared_->session;
    shared_->nextTaken = shared_->nextTurn = 0;
    shared_->passed.clear();
    shared_->turnPassed.notify_all();
}

bool PicturePrefetcher::idle() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->pending.empty() && shared_->inFlight.empty();
}

size_t PicturePrefetcher::reservedBytes() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->reserved;
}

bool PicturePrefetcher::decodeOne(const std::shared_ptr<Shared>& shared) {
    auto picture = std::make_shared<PrefetchedPicture>();
    Files::Lookup lookup;
    uint64_t session = 0;
    uint64_t turn = 0;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->pending.empty()) return false;
        picture->name = std::move(shared->pending.front());
        shared->pending.pop_front();
        shared->inFlight.insert(picture->name);
        lookup = shared->lookup;
        session = shared->session;
        turn = shared->nextTaken++;
    }
    bool turnTaken = false;
    size_t reserved = 0;
    bool refused = false;
    picture->path = lookup.fullPathFor(picture->name);
    picture->stamp = FileStamp::of(picture->path);
    bool tried = false;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        auto it = shared->refused.find(picture->name);
        tried = it != shared->refused.end() && it->second == picture->stamp;
    }
    if (!picture->path.empty() && !tried) {
        PngReadOptions options;
        options.premultiply = true;
        options.verifyChecksums = !isPackFile(picture->path, lookup);
        bool noRoom = false;
        options.admit = [&](int width, int height) {
            const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->turnPassed.wait(lock, [&] { return session != shared->session || shared->nextTurn == turn; });
            if (session != shared->session) {
                noRoom = true;
                return false;
            }
            turnTaken = true;
            shared->pass(turn);
            if (shared->reserved + bytes > shared->room) {
                noRoom = true;
                return false;
            }
            shared->reserved += bytes;
            reserved = bytes;
            return true;
        };
        std::string error;  // reported by the screen that asks, not here
        picture->decoded = decodePngFile(picture->path, picture->image, error, options);
        refused = !picture->decoded && !noRoom;
        if (!picture->decoded && reserved) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (session == shared->session) shared->reserved -= reserved;
            reserved = 0;
        }
    } else {
        refused = !tried;  // missing; a file refused before is simply passed over
    }
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!turnTaken && session == shared->session) shared->pass(turn);
        last = shared->pending.empty();
    }
    // A worker keeps no buffers between pictures: mapping them again costs it
    // little, and what the frame loop's thread keeps is enough.
    releaseDecodeScratch();
    std::weak_ptr<Shared> weak = shared;
    MainThreadQueue::instance().post([weak, picture, session, reserved, refused] {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared) return;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (session != shared->session) return;  // decoded for a session that has ended
            shared->inFlight.erase(picture->name);
            shared->reserved -= reserved;
            if (refused) shared->refused[picture->name] = picture->stamp;
        }
        if (picture->decoded && shared->arrival) shared->arrival(*picture);
    });
    return !last;
}

}  // namespace engine
