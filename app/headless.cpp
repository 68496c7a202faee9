#include "app/headless.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/frame_stats.h"
#include "app/game_app.h"
#include "app/script.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace bv {

namespace {
constexpr double kDefaultDemoSeconds = 10;
constexpr size_t kMaxScriptBytes = 16 << 20;  // an hour's recording is a few MiB

// The seed a window recording names in its "# seed N" header line, or -1.
long recordedSeed(const std::string& script) {
    std::istringstream in(script);
    std::string line;
    for (int i = 0; i < 8 && std::getline(in, line); ++i) {
        long seed = -1;
        if (sscanf(line.c_str(), "# seed %ld", &seed) == 1 && seed >= 0) return seed;
    }
    return -1;
}
}  // namespace

int runHeadless(const ProgramOptions& options) {
    std::vector<ScriptCommand> commands;
    std::string commandsText;
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            fprintf(stderr, "brightvale: cannot read script %s\n", options.script.c_str());
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (text.str().size() > kMaxScriptBytes) {
            fprintf(stderr, "brightvale: script %s is too large\n", options.script.c_str());
            return 2;
        }
        commandsText = text.str();
        std::string error;
        if (!parseScript(commandsText, commands, error)) {
            engine::log("script %s: %s", options.script.c_str(), error.c_str());
            fprintf(stderr, "brightvale: script %s: %s\n", options.script.c_str(), error.c_str());
            return 2;
        }
    }
    std::unique_ptr<engine::trace::FileRecorder> trace;
    if (!options.trace.empty()) {
        trace = std::make_unique<engine::trace::FileRecorder>(options.trace);
        if (!trace->ok()) {
            fprintf(stderr, "brightvale: cannot write trace %s\n", options.trace.c_str());
            return 1;
        }
        engine::trace::addRecorder(trace.get());
    }
    if (options.seed >= 0) srand48(options.seed);

    if (options.seed < 0)
        if (long recorded = recordedSeed(commandsText); recorded >= 0)
            fprintf(stderr, "brightvale: the script was recorded with --seed %ld; give it to play the same session\n",
                    recorded);
    Driver driver(gameHandlers());
    std::unique_ptr<FrameStats> stats;
    if (options.stats) {
        stats = std::make_unique<FrameStats>();
        driver.setFrameStats(stats.get());
    }
    HostOptions host = options.host;
    host.headless = true;
    host.logFile = true;
    int status = 0;
    if (!driver.launch(host)) {
        status = 1;
    } else {
        std::string error;
        ScriptRunner runner(driver, options.shots);
        if (!runner.run(commands, error)) {
            engine::log("script %s: %s", options.script.c_str(), error.c_str());
            fprintf(stderr, "brightvale: script %s: %s\n", options.script.c_str(), error.c_str());
            status = 2;
        }
        double extra = options.seconds >= 0 ? options.seconds : (commands.empty() ? kDefaultDemoSeconds : 0);
        if (status == 0) driver.advance(extra);
    }
    if (stats) {
        fputs(stats->report(driver.time()).c_str(), stderr);
        driver.setFrameStats(nullptr);
    }
    driver.shutdown();
    if (trace) engine::trace::removeRecorder(trace.get());
    return status;
}

}  // namespace bv
