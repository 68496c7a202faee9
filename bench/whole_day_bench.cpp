// The whole day headless: each playthrough script run by the brightvale
// program as a fresh process, without drawing and drawing every frame as a
// device does. Reports game time against wall time (process start to exit,
// and frames only), the longest frame, and the peak resident memory of the
// largest run, with the texture cache's default budget.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Playthrough {
    const char* script;  // below the source tree
    bool feedServer;     // played against the sample promotion server
};

// The whole day: launch, the story, the ten scenes, the photo screen, the menu again.
// clang-format off
const Playthrough kDay[] = {
    {"tests/playthroughs/whole_day.script", false},
};
// clang-format on

std::string tempFolder() {
    char tmpl[] = "/tmp/bvday-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// scripts/feed-server on a free port, in a process group of its own, for the run's life.
class FeedServer {
public:
    FeedServer() : port_(freePort()) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string script = std::string(BV_SOURCE_DIR) + "/scripts/feed-server";
            const std::string port = std::to_string(port_);
            execl(script.c_str(), script.c_str(), port.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(pid_, pid_);
        for (int i = 0; i < 500 && !accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~FeedServer() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int port_;
    pid_t pid_ = -1;
};

struct RunResult {
    bool ok = false;
    double wall = 0;  // process start to exit
    double gameSeconds = 0;
    double frameSeconds = 0;  // the frames alone, from --stats
    double maxFrameMs = 0;
    double peakMiB = 0;
};

// One playthrough as its own process, with --stats; parses what it printed at exit.
RunResult play(const Playthrough& p, bool drawEveryFrame, const std::string& feedUrl) {
    const std::string dir = tempFolder();
    const std::string exe = std::string(BV_BINARY_DIR) + "/brightvale";
    const std::string script = std::string(BV_SOURCE_DIR) + "/" + p.script;
    const std::string log = dir + "/stderr.txt";
    std::vector<std::string> args = {exe,        "--headless", "--script", script,   "--writable",
                                     dir + "/w", "--shots",    dir,        "--stats"};
    if (drawEveryFrame) args.emplace_back("--draw-every-frame");
    if (p.feedServer) {
        args.emplace_back("--feed-server");
        args.push_back(feedUrl);
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 1);
        dup2(err, 2);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;

    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        long frames = 0;
        double game = 0, wall = 0, median = 0, p99 = 0, max = 0;
        if (sscanf(line.c_str(), "stats: %ld frames, %lf s of game time in %lf s", &frames, &game, &wall) == 3) {
            r.gameSeconds = game;
            r.frameSeconds = wall;
        } else if (sscanf(line.c_str(), "stats: frame time median %lf ms, 99th percentile %lf ms, max %lf ms", &median,
                          &p99, &max) == 3) {
            r.maxFrameMs = max;
        }
    }
    std::filesystem::remove_all(dir);
    return r;
}

void BM_WholeDay(benchmark::State& state, bool drawEveryFrame) {
    bool needsServer = std::any_of(std::begin(kDay), std::end(kDay), [](const Playthrough& p) { return p.feedServer; });
    std::unique_ptr<FeedServer> server;
    if (needsServer) server = std::make_unique<FeedServer>();
    RunResult total;
    for (auto _ : state) {
        double wall = 0;
        for (const Playthrough& p : kDay) {
            RunResult r = play(p, drawEveryFrame, server ? server->url() : "");
            if (!r.ok) {
                state.SkipWithError((std::string(p.script) + " failed").c_str());
                return;
            }
            wall += r.wall;
            total.wall += r.wall;
            total.gameSeconds += r.gameSeconds;
            total.frameSeconds += r.frameSeconds;
            total.maxFrameMs = std::max(total.maxFrameMs, r.maxFrameMs);
            total.peakMiB = std::max(total.peakMiB, r.peakMiB);
        }
        state.SetIterationTime(wall);
    }
    state.counters["game_s"] = total.gameSeconds / static_cast<double>(state.iterations());
    state.counters["realtime_x"] = total.wall > 0 ? total.gameSeconds / total.wall : 0;
    state.counters["frames_realtime_x"] = total.frameSeconds > 0 ? total.gameSeconds / total.frameSeconds : 0;
    state.counters["max_frame_ms"] = total.maxFrameMs;
    state.counters["peak_rss_MiB"] = total.peakMiB;
}
BENCHMARK_CAPTURE(BM_WholeDay, headless, false)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeDay, draw_every_frame, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
