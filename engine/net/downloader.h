#pragma once
// Downloader: fetches batches of files over http(s) into place, through the
// shared multi handle; callbacks run inside engine::net::poll() on the main
// thread. A file is written to a temporary file beside its destination and
// renamed over it only when complete, HTTP 200 and within the size cap, so a
// failed download never leaves a half file nor destroys the previous one.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/net.h"

namespace engine::net {

// One file to fetch.
struct DownloadUnit {
    std::string srcUrl;       // http:// or https:// only
    std::string storagePath;  // full destination path; missing folders are created
    std::string customId;     // handed back in progress and error reports
};
using DownloadUnits = std::vector<DownloadUnit>;

// Why one unit of a batch failed.
struct DownloadError {
    std::string batchId;
    std::string srcUrl;
    std::string storagePath;
    std::string customId;
    long code = 0;  // HTTP status, 0 when no answer arrived
    std::string message;
};

// Bytes of one unit so far.
struct DownloadProgress {
    std::string batchId;
    std::string srcUrl;
    std::string customId;
    long long bytesReceived = 0;
    long long bytesExpected = -1;  // -1 while unknown
};

class Downloader : public std::enable_shared_from_this<Downloader> {
public:
    // A downloader is always shared: callbacks keep it alive while they run.
    static std::shared_ptr<Downloader> create();
    // Abandons what is in flight (temporary files removed, no callbacks).
    ~Downloader();

    // The whole batch succeeded. For a one-unit batch source and storage path
    // are that unit's; for a larger batch both are empty. batchId as given.
    std::function<void(const std::string& srcUrl, const std::string& storagePath, const std::string& batchId)>
        onTaskSuccess;
    // One unit failed (once per failed unit); its batch then never succeeds.
    std::function<void(const DownloadError& error)> onTaskError;
    // A unit received more bytes (at most once per unit per poll).
    std::function<void(const DownloadProgress& progress)> onTaskProgress;

    // Connect timeout of units started from now on, whole seconds (default 4, at least 1).
    void setConnectionTimeout(int seconds) { connectTimeout_ = seconds < 1 ? 1 : seconds; }
    int getConnectionTimeout() const { return connectTimeout_; }
    // Size cap of each file started from now on (default 2 MiB).
    void setMaxFileSize(size_t bytes) { maxFileBytes_ = bytes; }
    size_t getMaxFileSize() const { return maxFileBytes_; }

    // Starts every unit as one batch named batchId (several batches may run at
    // once, even under one name). Never calls back from inside; an empty list
    // is logged and ignored.
    void createDownloadFileTasks(const DownloadUnits& units, const std::string& batchId);
    // Abandons every unit in flight: temporary files removed, no callbacks.
    void cancelAll();
    // Units in flight.
    size_t pendingCount() const;

    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

private:
    Downloader() = default;
    friend class FileTransfer;
    struct Batch {
        std::string id;
        size_t remaining = 0;
        size_t failed = 0;
        std::string srcUrl, storagePath;  // the unit of a one-unit batch
    };
    // A unit ended (already in place when ok); runs the callbacks.
    void unitFinished(uint64_t batch, const DownloadUnit& unit, bool ok, long code, const std::string& message);
    void unitProgress(uint64_t batch, const DownloadUnit& unit, long long received, long long expected);

    int connectTimeout_ = kDefaultConnectTimeoutSeconds;
    size_t maxFileBytes_ = kDefaultMaxFileBytes;
    uint64_t nextBatch_ = 1;
    std::map<uint64_t, Batch> batches_;
};

}  // namespace engine::net
