// The headless program with the adult check: --parental-gate turns it on and
// the setting stays on at the next launch without the flag (the launch values
// do not touch it), --no-parental-gate turns it off again. Plays
// tests/playthroughs/parental_gate.script and more_fun.script and reads the traces back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/playthrough.h"
#include "support/temp_dir.h"

namespace {

const std::string kStoreSearch = "market://search?q=pub:Fernlight";

// The gate and url events of a run, and writes of its setting, as "ev what url why" lines.
std::vector<std::string> gateLines(const bvtest::PlaythroughRun& run) {
    std::vector<std::string> out;
    for (const auto& e : run.events) {
        if (e.ev == "gate") out.push_back("gate " + e.str("what") + " " + e.str("url") + " " + e.str("why"));
        if (e.ev == "url") out.push_back("url " + e.str("url"));
        if (e.ev == "setting" && e.str("key") == "parentalGate")
            out.push_back("setting parentalGate " + e.str("value"));
    }
    return out;
}

TEST(ParentalGateProgram, TheFlagTurnsItOnForThisAndLaterLaunchesAndItsOppositeOff) {
    bvtest::TempDir dir;  // one writable folder for the three launches
    const auto on = bvtest::runPlaythrough("parental_gate.script", dir, 5, "--parental-gate");
    EXPECT_EQ(on.exitCode, 0) << on.output;
    EXPECT_EQ(gateLines(on), (std::vector<std::string>{
                                 "setting parentalGate true",
                                 "gate shown " + kStoreSearch + " ",
                                 "gate refused " + kStoreSearch + " close",
                                 "gate shown " + kStoreSearch + " ",
                                 "gate refused " + kStoreSearch + " back",
                                 "gate shown " + kStoreSearch + " ",
                                 "gate passed " + kStoreSearch + " ",
                                 "url " + kStoreSearch,
                             }));
    EXPECT_EQ(on.missing(), "");
    EXPECT_TRUE(on.hasShot("gate_holding.png"));

    // No flag: the stored setting holds, and the gate times out with nothing opened.
    const auto stored = bvtest::runPlaythrough("more_fun.script", dir);
    EXPECT_EQ(gateLines(stored), (std::vector<std::string>{"gate shown " + kStoreSearch + " ",
                                                           "gate refused " + kStoreSearch + " timeout"}));

    const auto off = bvtest::runPlaythrough("more_fun.script", dir, 5, "--no-parental-gate");
    EXPECT_EQ(gateLines(off), (std::vector<std::string>{"setting parentalGate false", "url " + kStoreSearch}));
}

}  // namespace
