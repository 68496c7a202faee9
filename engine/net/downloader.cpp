/*
 * Turns a batch of download units into transfers and reports how each unit, and then the batch,
 * ended. Every unit becomes a FileTransfer that the transfer layer owns: body bytes reach it
 * through consume(), and finish() commits the file before passing the result to unitFinished(). A
 * transfer holds its Downloader weakly and its batch by number, so either may be gone by the time
 * it ends. An entry in batches_ lives until its last unit ends or cancelAll() clears it.
 */
#include "engine/net/downloader.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/net/transfer.h"
#include "engine/storage/temporary_file.h"

namespace engine::net {

// One unit: streams the body into a temporary file beside the destination.
class FileTransfer : public detail::Transfer {
public:
    FileTransfer(std::weak_ptr<Downloader> downloader, uint64_t batch, DownloadUnit unit)
        : downloader_(std::move(downloader)), batch_(batch), unit_(std::move(unit)) {}

    // Creates the temporary file; on failure sets startError.
    void open() {
        namespace fs = std::filesystem;
        const fs::path dest(unit_.storagePath);
        // A path ending in a slash, such as "maps/", has no file name and is turned down before
        // any folder is created.
        if (unit_.storagePath.empty() || !dest.has_filename()) {
            startError = "no destination file name";
            return;
        }
        std::error_code ec;
        if (dest.has_parent_path()) fs::create_directories(dest.parent_path(), ec);
        file_ = std::make_unique<TemporaryFile>(unit_.storagePath);
        if (!file_->ok()) startError = file_->error();
    }

    bool consume(const char* data, size_t size) override {
        // A short write returns false, which ends the transfer as "could not store the body".
        return file_ && file_->ok() && fwrite(data, 1, size, file_->stream()) == size;
    }

    void finish(const detail::Outcome& o) override {
        progress();  // the last bytes often arrive with the end of the transfer
        // Stricter than HttpClient's 2xx: a complete 204 or 206 answer still fails here, and its
        // file is not committed.
        bool ok = o.completed && o.status == 200;
        std::string message = o.completed ? (ok ? "" : "HTTP status " + std::to_string(o.status)) : o.error;
        if (ok && !(file_ && file_->commit(message))) ok = false;
        // Let go before the callbacks run, so one that retries the same destination does not meet
        // this unit's temporary file.
        file_.reset();
        trace::emit("download", {{"url", unit_.srcUrl},
                                 {"file", unit_.storagePath},
                                 {"ok", ok},
                                 {"status", o.status},
                                 {"bytes", static_cast<long long>(o.bytes)}});
        if (!ok) log("download: %s -> %s failed: %s", unit_.srcUrl.c_str(), unit_.storagePath.c_str(), message.c_str());
        // Kept alive while its callbacks run, even if one of them drops it.
        if (std::shared_ptr<Downloader> d = downloader_.lock()) d->unitFinished(batch_, unit_, ok, o.status, message);
    }

    void abandon() override { file_.reset(); }

    void progress() override {
        // Polls that brought no new bytes stay silent, and an empty body never reports progress.
        if (received == reported_) return;
        reported_ = received;
        if (std::shared_ptr<Downloader> d = downloader_.lock())
            d->unitProgress(batch_, unit_, static_cast<long long>(received), detail::expectedBytes(*this));
    }

private:
    std::weak_ptr<Downloader> downloader_;
    uint64_t batch_;
    DownloadUnit unit_;
    std::unique_ptr<TemporaryFile> file_;  // removed unless committed
    size_t reported_ = 0;
};

// The constructor is private, so std::make_shared could not reach it.
std::shared_ptr<Downloader> Downloader::create() { return std::shared_ptr<Downloader>(new Downloader()); }

Downloader::~Downloader() {
    if (size_t n = detail::abandonAll(this)) log("download: %zu unit(s) abandoned", n);
}

void Downloader::createDownloadFileTasks(const DownloadUnits& units, const std::string& batchId) {
    if (units.empty()) {
        log("download: batch %s has no units, ignored", batchId.c_str());
        return;
    }
    // Batches are counted under this number, not batchId, so two running under one name keep
    // separate counts.
    const uint64_t key = nextBatch_++;
    Batch& batch = batches_[key];
    batch.id = batchId;
    batch.remaining = units.size();
    if (units.size() == 1) {
        batch.srcUrl = units[0].srcUrl;
        batch.storagePath = units[0].storagePath;
    }
    for (const DownloadUnit& unit : units) {
        auto t = std::make_unique<FileTransfer>(weak_from_this(), key, unit);
        t->url = unit.srcUrl;
        t->owner = this;
        t->connectTimeoutSeconds = connectTimeout_;
        t->cap = maxFileBytes_;
        trace::emit("download", {{"url", unit.srcUrl}, {"file", unit.storagePath}});
        // Must come before start(): a startError set here makes start() skip the request and leave
        // the failure for a later poll, so the unit still counts down its batch.
        t->open();
        detail::start(std::move(t));
    }
}

void Downloader::cancelAll() {
    if (size_t n = detail::abandonAll(this)) log("download: %zu unit(s) cancelled", n);
    // Abandoned units never reach unitFinished(), so their batches would otherwise stay here for
    // good.
    batches_.clear();
}

size_t Downloader::pendingCount() const { return detail::pendingFor(this); }

void Downloader::unitFinished(uint64_t key, const DownloadUnit& unit, bool ok, long code, const std::string& message) {
    auto it = batches_.find(key);
    // finish() reports progress first, and that callback may call cancelAll(). This unit has
    // already left the active transfers, so it still arrives here, without a batch, and is dropped
    // silently.
    if (it == batches_.end()) return;
    Batch& batch = it->second;
    --batch.remaining;
    // With three units of which the second fails, remaining goes 2, 1, 0 and failed stays 1: one
    // error report, no success.
    if (!ok) ++batch.failed;
    // Copied out because the entry may be erased below, or by a callback that cancels.
    const std::string batchId = batch.id;
    const bool batchOk = batch.remaining == 0 && batch.failed == 0;
    const std::string src = batch.srcUrl, path = batch.storagePath;
    if (batch.remaining == 0) batches_.erase(it);

    // Copies: a callback may replace itself while it runs.
    if (!ok && onTaskError) {
        auto callback = onTaskError;
        callback(DownloadError{batchId, unit.srcUrl, unit.storagePath, unit.customId, code, message});
    }
    if (batchOk && onTaskSuccess) {
        auto callback = onTaskSuccess;
        callback(src, path, batchId);
    }
}

void Downloader::unitProgress(uint64_t key, const DownloadUnit& unit, long long received, long long expected) {
    auto it = batches_.find(key);
    if (it == batches_.end() || !onTaskProgress) return;
    auto callback = onTaskProgress;
    callback(DownloadProgress{it->second.id, unit.srcUrl, unit.customId, received, expected});
}

}  // namespace engine::net
