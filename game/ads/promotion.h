#pragma once
// Promotion: fetches the two promotion feeds, stores their values in the
// settings store and downloads the promotion pictures (one per process each).
#include <memory>
#include <string>
#include <vector>

namespace engine::net {
class HttpClient;
struct HttpResponse;
class Downloader;
}  // namespace engine::net

class Promotion {
public:
    // The process-wide instance (created on first use; s_instance holds it).
    static Promotion* instance();
    static Promotion* s_instance;
    Promotion();

    // Starts the feed requests (see the settings that gate each).
    void callForLinks();
    // The exit feed arrived.
    void onHttpRequestCompleted(engine::net::HttpClient* client, engine::net::HttpResponse* response);
    // The start feed arrived.
    void onHttpRequestCompleted2(engine::net::HttpClient* client, engine::net::HttpResponse* response);
    void downLoadImageExit();
    void downLoadImagePro();
    void downLoadImageThumb();
    void downloadImageFromUrl(const std::vector<std::string>& urls, const std::vector<std::string>& names,
                              const std::string& batch);
};
