#include "app/frame_stats.h"

#if defined(__GLIBC__) || defined(__EMSCRIPTEN__)
#include <malloc.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#endif
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/frame_renderer.h"
#include "engine/audio/audio_engine.h"
#include "engine/graphics/texture.h"
#include "engine/stage.h"

namespace bv {

namespace {
int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t coreNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

constexpr double kMiB = 1024.0 * 1024.0;
}  // namespace

size_t peakResidentBytes() {
#if defined(__EMSCRIPTEN__)
    return emscripten_get_heap_size();  // the WebAssembly memory, which grows and never shrinks
#endif
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;  // reported in KiB
}

FrameStats::FrameStats() { engine::trace::addRecorder(this); }

FrameStats::~FrameStats() { engine::trace::removeRecorder(this); }

void FrameStats::beginFrame() {
    building_.clear();
    inFrame_ = true;
    decodesBefore_ = engine::TextureCache::instance().getStats().decodes;
    startedCore_ = coreNs();
    started_ = nowNs();
}

void FrameStats::endFrame() {
    const double seconds = static_cast<double>(nowNs() - started_) * 1e-9;
    const double onCore = static_cast<double>(coreNs() - startedCore_) * 1e-9;
    const uint64_t decodes = engine::TextureCache::instance().getStats().decodes - decodesBefore_;
    inFrame_ = false;
    frames_.push_back(
        {seconds, onCore, engine::Stage::instance().getFrame(), static_cast<uint32_t>(decodes), std::move(building_)});
    building_.clear();
    sampleMemory();
}

void FrameStats::sampleMemory() {
#if defined(__EMSCRIPTEN__)
    // In the browser: malloc's blocks in use (peakResidentBytes gives the
    // WebAssembly memory, which grows as they need and never shrinks).
    const size_t page = 1;
    const unsigned long resident = static_cast<unsigned long>(mallinfo().uordblks), shared = 0;
    if (resident <= peak_.resident) return;
#else
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return;
    unsigned long size = 0, resident = 0, shared = 0;
    const bool read = fscanf(f, "%lu %lu %lu", &size, &resident, &shared) == 3;
    fclose(f);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (!read || resident * page <= peak_.resident) return;
#endif
    const auto& cache = engine::TextureCache::instance();
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    const size_t malloced = heap.uordblks + heap.hblkhd;
#elif defined(__EMSCRIPTEN__)
    const size_t malloced = static_cast<size_t>(mallinfo().uordblks);
#else
    const size_t malloced = 0;  // not told
#endif
    Memory m;
    m.resident = resident * page;
    m.fileBacked = shared * page;
    m.pictures = cache.getCachedBytes();
    m.decoding = cache.getPrefetchReservedBytes();
    m.frame = FrameRenderer::instance().framebuffer().byteSize();
#if defined(__EMSCRIPTEN__)
    // The browser build's pictures are all on the heap.
    const size_t onHeap = m.frame + m.pictures + m.decoding;
#else
    // Small pictures and the frame's pixels come from malloc too.
    const size_t onHeap = m.frame + cache.getSmallPictureBytes();
#endif
    m.heapInUse = malloced - std::min(malloced, onHeap);
    peak_ = m;
}

void FrameStats::onEvent(const engine::trace::Event& e) {
    if (!inFrame_ || e.ev != "scene") return;
    if (!building_.empty()) building_ += "+";
    building_ += e.str("name");
}

double FrameStats::percentile(double q) const {
    if (frames_.empty()) return 0;
    std::vector<double> times;
    times.reserve(frames_.size());
    for (const Frame& f : frames_) times.push_back(f.seconds);
    // Nearest rank: the smallest time that at least q of the frames do not exceed.
    const double rank = std::ceil(q * static_cast<double>(times.size()));
    const size_t k = std::clamp<size_t>(static_cast<size_t>(rank), 1, times.size()) - 1;
    std::nth_element(times.begin(), times.begin() + static_cast<long>(k), times.end());
    return times[k];
}

double FrameStats::longest() const {
    double m = 0;
    for (const Frame& f : frames_) m = std::max(m, f.seconds);
    return m;
}

double FrameStats::longestOnCore() const {
    double m = 0;
    for (const Frame& f : frames_) m = std::max(m, f.onCore);
    return m;
}

size_t FrameStats::framesOver(double seconds, bool onCore) const {
    size_t n = 0;
    for (const Frame& f : frames_) n += (onCore ? f.onCore : f.seconds) > seconds;
    return n;
}

size_t FrameStats::buildFrames() const {
    size_t n = 0;
    for (const Frame& f : frames_) n += !f.built.empty();
    return n;
}

size_t FrameStats::buildFramesThatDecoded() const {
    size_t n = 0;
    for (const Frame& f : frames_) n += !f.built.empty() && f.decodes > 0;
    return n;
}

std::string FrameStats::longestBuilt() const {
    const Frame* top = nullptr;
    for (const Frame& f : frames_)
        if (!top || f.seconds > top->seconds) top = &f;
    return top ? top->built : std::string();
}

std::string FrameStats::report(double gameSeconds) const {
    double wall = 0;
    const Frame* top = nullptr;
    for (const Frame& f : frames_) {
        wall += f.seconds;
        if (!top || f.seconds > top->seconds) top = &f;
    }
    char text[1024];
    int n = snprintf(text, sizeof text,
                     "stats: %zu frames, %.1f s of game time in %.3f s of frames (%.0fx real time)\n"
                     "stats: frame time median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
                     frames_.size(), gameSeconds, wall, wall > 0 ? gameSeconds / wall : 0.0, median() * 1e3,
                     percentile(0.99) * 1e3, longest() * 1e3);
    std::string out(text, static_cast<size_t>(std::max(n, 0)));
    if (top) {
        const std::string built = top->built.empty() ? "no scene built" : "building " + top->built;
        n = snprintf(text, sizeof text, "stats: longest frame %lld (%.3f ms), %s\n",
                     static_cast<long long>(top->gameFrame), top->seconds * 1e3, built.c_str());
        out.append(text, static_cast<size_t>(std::max(n, 0)));
    }
    const Frame* topOnCore = nullptr;
    uint64_t decodedBuilding = 0;
    for (const Frame& f : frames_) {
        if (!topOnCore || f.onCore > topOnCore->onCore) topOnCore = &f;
        if (!f.built.empty()) decodedBuilding += f.decodes;
    }
    if (topOnCore) {
        const std::string built = topOnCore->built.empty() ? "no scene built" : "building " + topOnCore->built;
        n = snprintf(text, sizeof text, "stats: longest frame on the main thread's core %lld (%.3f ms), %s\n",
                     static_cast<long long>(topOnCore->gameFrame), topOnCore->onCore * 1e3, built.c_str());
        out.append(text, static_cast<size_t>(std::max(n, 0)));
    }
    n = snprintf(text, sizeof text,
                 "stats: frames over %.0f ms: %zu on the wall clock, %zu on the main thread's core\n"
                 "stats: screens built %zu, %zu of them decoding pictures not ready ahead (%llu pictures)\n",
                 kFeltFrame * 1e3, framesOver(kFeltFrame, false), framesOver(kFeltFrame, true), buildFrames(),
                 buildFramesThatDecoded(), static_cast<unsigned long long>(decodedBuilding));
    out.append(text, static_cast<size_t>(std::max(n, 0)));
    if (!shownSeconds_.empty()) {
        std::vector<double> shown = shownSeconds_;
        std::sort(shown.begin(), shown.end());
        auto at = [&shown](double q) { return shown[static_cast<size_t>(q * static_cast<double>(shown.size() - 1))]; };
        n = snprintf(text, sizeof text,
                     "stats: %zu pictures shown in the window, showing one took median %.3f ms, 99th percentile "
                     "%.3f ms\n",
                     shown.size(), at(0.5) * 1e3, at(0.99) * 1e3);
        out.append(text, static_cast<size_t>(std::max(n, 0)));
    }
    const auto& cache = engine::TextureCache::instance();
    const auto& textures = cache.getStats();
    n = snprintf(
        text, sizeof text,
        "stats: textures decoded %llu (%.1f MiB), reused %llu, dropped for the budget %llu; "
        "cache %.1f MiB of %.1f MiB in %zu textures\n"
        "stats: textures decoded ahead %llu (%.1f MiB), %llu used, %llu unused; %llu decoded when asked "
        "while wanted ahead, %llu decoded again on the screen that dropped them\n",
        static_cast<unsigned long long>(textures.decodes), static_cast<double>(textures.decodedBytes) / kMiB,
        static_cast<unsigned long long>(textures.hits), static_cast<unsigned long long>(textures.evictions),
        static_cast<double>(cache.getCachedBytes()) / kMiB, static_cast<double>(cache.getByteBudget()) / kMiB,
        cache.getTextureCount(), static_cast<unsigned long long>(textures.decodedAhead),
        static_cast<double>(textures.decodedAheadBytes) / kMiB, static_cast<unsigned long long>(textures.aheadUsed),
        static_cast<unsigned long long>(textures.aheadUnused), static_cast<unsigned long long>(textures.notReady),
        static_cast<unsigned long long>(textures.decodedAgain));
    out.append(text, static_cast<size_t>(std::max(n, 0)));
    const engine::EffectDecodes effects = engine::AudioEngine::instance().backend().effectDecodes();
    if (effects.decoded > 0) {
        n = snprintf(text, sizeof text, "stats: effects decoded %zu, %zu of them ahead, %zu when played\n",
                     effects.decoded, effects.decodedAhead, effects.decodedWhenPlayed);
        out.append(text, static_cast<size_t>(std::max(n, 0)));
    }
    const size_t accounted = peak_.fileBacked + peak_.pictures + peak_.decoding + peak_.frame;
    n = snprintf(text, sizeof text,
                 "stats: peak resident memory %.1f MiB; at the end of the frame where it was highest, %.1f MiB: "
                 "code and libraries %.1f, pictures %.1f, decoding ahead %.1f, the drawn frame %.1f, the rest %.1f "
                 "(malloc's blocks in use besides those %.1f)\n",
                 static_cast<double>(peakResidentBytes()) / kMiB, static_cast<double>(peak_.resident) / kMiB,
                 static_cast<double>(peak_.fileBacked) / kMiB, static_cast<double>(peak_.pictures) / kMiB,
                 static_cast<double>(peak_.decoding) / kMiB, static_cast<double>(peak_.frame) / kMiB,
                 static_cast<double>(peak_.resident - std::min(peak_.resident, accounted)) / kMiB,
                 static_cast<double>(peak_.heapInUse) / kMiB);
    out.append(text, static_cast<size_t>(std::max(n, 0)));
    return out;
}

}  // namespace bv
