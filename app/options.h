#pragma once
// Command-line options of the brightvale program.
#include <string>
#include <vector>

#include "app/driver.h"

namespace bv {

struct ProgramOptions {
    HostOptions host;
    std::string script;
    std::string trace;
    std::string shots;
    double seconds = -1;  // extra game time after the script; -1 = none given
    long seed = -1;       // srand48 seed for test runs; -1 = leave unseeded
    bool stats = false;   // print frame-time statistics at exit
    bool help = false;
    bool verbose = false;   // the debug log on the console too
    std::string record;     // window: write the session as a headless script here
    std::string checkPack;  // check this pack folder, print the report, exit
};

// Parses argv; on an error returns false and sets error.
bool parseOptions(const std::vector<std::string>& args, ProgramOptions& out, std::string& error);
// The usage text.
std::string usage();
// The default writable folder: $XDG_DATA_HOME/brightvale or ~/.local/share/brightvale.
std::string defaultWritableFolder();
// The default asset pack: $BV_ASSETS, else the installed pack beside the
// program (<prefix>/share/brightvale for <prefix>/bin/brightvale), else the
// pack of the build the program was made in.
std::string defaultAssetsFolder();

}  // namespace bv
