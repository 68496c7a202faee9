// brightvale: plays the game in a window, or headless from a script.
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/pack_check.h"
#include "app/pack_names.h"
#include "app/window_host.h"
#include "engine/context.h"
#include "engine/core/asked_names.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
    // The engine's services for this run; an exit() from inside a library leaves them standing.
    engine::Context engine;
    std::vector<std::string> args(argv + 1, argv + argc);
    bv::ProgramOptions options;
    std::string error;
    if (!bv::parseOptions(args, options, error)) {
        fprintf(stderr, "brightvale: %s\n%s", error.c_str(), bv::usage().c_str());
        return bv::kExitScript;
    }
    if (options.help) {
        fputs(bv::helpText().c_str(), stdout);
        return bv::kExitOk;
    }
    if (options.version) {
        printf("%s\n", bv::versionLine().c_str());
        return bv::kExitOk;
    }
    if (!options.checkPack.empty()) {
        const bv::PackReport report = bv::checkPack(options.checkPack, bv::gamePackNames());
        fputs(bv::fullReport(report).c_str(), report.ok() ? stdout : stderr);
        return report.ok() ? bv::kExitOk : bv::kExitSetUp;
    }
    engine::setConsoleLevel(options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);
    // A pack the launch screens cannot run on would only open a black window.
    if (const bv::PackReport report = bv::checkLaunchFiles(options.host.assets, bv::gamePackNames()); !report.ok()) {
        fprintf(stderr, "brightvale: %s\n", bv::refusalLine(report).c_str());
        return bv::kExitSetUp;
    }
    if (!options.learnNames.empty()) engine::asked::start();
    int status = options.host.headless ? bv::runHeadless(options) : bv::runWindow(options);
    if (!options.learnNames.empty() && !bv::learnAskedNames(options.learnNames, error)) {
        fprintf(stderr, "brightvale: --learn-names: %s\n", error.c_str());
        if (status == bv::kExitOk) status = bv::kExitSetUp;
    }
    return status;
}
