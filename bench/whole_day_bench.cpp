// The whole day (tests/playthroughs/whole_day.script) played by the brightvale
// program as a fresh process: headless as the tests play it, and drawing every
// frame as a device does; with the default pack and with the painted fixture
// (bench/painted_pack.h); decoding ahead and not. Frames leave the work ahead
// the idle time of a phone four times slower than this machine (--pace 4), and
// the program gets the pinned core and one more for that work, as a phone has
// more than one core. Reports what --stats prints: game time against wall
// time, the longest frame on the wall clock and on the main thread's core,
// frames over 8 ms, the screens whose first frame decoded pictures not ready,
// what was decoded where against the pack's pictures, and what the peak
// resident memory was made of. The peak itself is the process's whole life's,
// ending included, as wait4 reports it; beside it the peak --stats saw when it
// printed, which the ending must not pass.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "painted_pack.h"
#include "second_core.h"

namespace {

constexpr const char* kScript = "tests/playthroughs/whole_day.script";

std::string tempFolder() {
    char tmpl[] = "/tmp/bvday-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

const std::string& defaultPack() {
    static const std::string pack = std::string(BV_BINARY_DIR) + "/assets";
    return pack;
}

const benchpack::Made& painted() {
    static const benchpack::Made made =
        benchpack::paintedPack(defaultPack(), std::string(BV_BINARY_DIR) + "/bench-packs");
    return made;
}

size_t picturesIn(const std::string& pack) {
    size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pack))
        n += e.is_regular_file() && e.path().extension() == ".png";
    return n;
}

struct Run {
    bool ok = false;
    double wall = 0;          // process start to exit
    double peakResident = 0;  // MiB, the process's highest resident set
    std::vector<std::string> stats;
};

Run play(const std::string& pack, bool everyFrame, bool prefetch) {
    const std::string dir = tempFolder();
    const std::string exe = std::string(BV_BINARY_DIR) + "/brightvale";
    const std::string script = std::string(BV_SOURCE_DIR) + "/" + kScript;
    const std::string log = dir + "/stderr.txt";
    // A dead feed server, as the tests have: a server someone runs on the default port changes nothing.
    std::vector<std::string> args = {exe,
                                     "--headless",
                                     "--script",
                                     script,
                                     "--writable",
                                     dir + "/w",
                                     "--shots",
                                     dir,
                                     "--assets",
                                     pack,
                                     "--seed",
                                     "5",
                                     "--stats",
                                     "--pace",
                                     "4",
                                     "--feed-server",
                                     "http://127.0.0.1:9"};
    if (everyFrame) args.emplace_back("--draw-every-frame");
    if (!prefetch) args.emplace_back("--no-prefetch");
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    Run r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        benchcores::allowASecondCore();
        const int null = open("/dev/null", O_WRONLY);
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 1);
        dup2(err, 2);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // In KiB. It counts this process's resident set at the fork as well (a
    // few MiB), far below the program's own.
    r.peakResident = static_cast<double>(usage.ru_maxrss) / 1024;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("stats: ", 0) == 0) r.stats.push_back(line);
    std::filesystem::remove_all(dir);
    return r;
}

// The numbers of the first stats line with `key` in it, in order.
std::vector<double> numbersOf(const Run& r, const std::string& key) {
    std::vector<double> out;
    for (const std::string& line : r.stats) {
        if (line.find(key) == std::string::npos) continue;
        const char* p = line.c_str() + line.find(key) + key.size();
        while (*p) {
            char* end = nullptr;
            const double v = strtod(p, &end);
            if (end != p) {
                out.push_back(v);
                p = end;
            } else {
                ++p;
            }
        }
        break;
    }
    return out;
}

std::string builtIn(const Run& r, const std::string& head) {
    for (const std::string& line : r.stats)
        if (line.rfind(head, 0) == 0) return line.substr(line.rfind("), ") + 3);
    return {};
}

void BM_WholeDay(benchmark::State& state, bool paintedPack, bool everyFrame, bool prefetch) {
    const std::string pack = paintedPack ? painted().folder : defaultPack();
    if (pack.empty()) {
        state.SkipWithError("the painted pack could not be made");
        return;
    }
    Run last;
    double wall = 0;
    for (auto _ : state) {
        last = play(pack, everyFrame, prefetch);
        if (!last.ok) {
            state.SkipWithError("the whole day failed");
            return;
        }
        wall += last.wall;
        state.SetIterationTime(last.wall);
    }
    const auto frames = numbersOf(last, "stats: ");                 // frames, game s, frames' s, x real time
    const auto longest = numbersOf(last, "stats: longest frame ");  // frame, ms
    const auto core = numbersOf(last, "longest frame on the main thread's core");  // frame, ms
    const auto over = numbersOf(last, "frames over");                              // 8, wall, core
    const auto builds = numbersOf(last, "screens built");                          // built, not ready, pictures
    const auto decoded = numbersOf(last, "stats: textures decoded ");              // n, MiB, reused, dropped, cache ...
    const auto ahead = numbersOf(last, "textures decoded ahead");  // n, MiB, used, unused, not ready, again
    const auto memory = numbersOf(last, "peak resident memory");   // peak, sampled, code, pictures, ahead, frame, heap
    if (frames.size() < 3 || longest.size() < 2 || core.size() < 2 || over.size() < 3 || builds.size() < 3 ||
        decoded.size() < 2 || ahead.size() < 6 || memory.size() < 7) {
        state.SkipWithError("the stats lines did not read");
        return;
    }
    const double game = frames[1];
    state.counters["game_s"] = game;
    state.counters["realtime_x"] = wall > 0 ? game * static_cast<double>(state.iterations()) / wall : 0;
    state.counters["frames_realtime_x"] = frames[2] > 0 ? game / frames[2] : 0;
    state.counters["max_frame_ms"] = longest[1];
    state.counters["max_frame_core_ms"] = core[1];
    state.counters["over_8ms_core"] = over[2];
    state.counters["over_8ms_wall"] = over[1];
    state.counters["builds"] = builds[0];
    state.counters["builds_not_ready"] = builds[1];
    state.counters["pictures_not_ready"] = builds[2];
    state.counters["decoded_asked"] = decoded[0];
    state.counters["decoded_ahead"] = ahead[0];
    state.counters["decoded_all"] = decoded[0] + ahead[0];
    state.counters["unused_ahead"] = ahead[3];
    state.counters["decoded_again"] = ahead[5];
    state.counters["pack_pictures"] = static_cast<double>(picturesIn(pack));
    state.counters["peak_rss_MiB"] = last.peakResident;
    state.counters["peak_rss_at_stats_MiB"] = memory[0];
    state.counters["rss_code_MiB"] = memory[2];
    state.counters["rss_pictures_MiB"] = memory[3];
    state.counters["rss_frame_MiB"] = memory[5];
    state.counters["rss_heap_MiB"] = memory[6];
    if (paintedPack) state.counters["pack_ratio"] = painted().ratio;
    state.SetLabel("longest on the core: " + builtIn(last, "stats: longest frame on the main thread's core"));
}

// clang-format off
BENCHMARK_CAPTURE(BM_WholeDay, default_pack_headless_ahead, false, false, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeDay, default_pack_headless_asked, false, false, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeDay, default_pack_every_frame_ahead, false, true, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeDay, default_pack_every_frame_asked, false, true, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeDay, painted_headless_ahead, true, false, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeDay, painted_headless_asked, true, false, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeDay, painted_every_frame_ahead, true, true, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeDay, painted_every_frame_asked, true, true, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// clang-format on

}  // namespace

BENCHMARK_MAIN();
