// brightvale: plays the game in a window, or headless from a script.
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/window_host.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bv::ProgramOptions options;
    std::string error;
    if (!bv::parseOptions(args, options, error)) {
        fprintf(stderr, "brightvale: %s\n%s", error.c_str(), bv::usage().c_str());
        return 2;
    }
    if (options.help) {
        fputs(bv::usage().c_str(), stdout);
        return 0;
    }
    if (options.host.headless) return bv::runHeadless(options);
    return bv::runWindow(options);
}
