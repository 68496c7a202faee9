// The headless program with the adult check: --parental-gate turns it on and
// the setting stays on at the next launch without the flag (the launch values
// do not touch it), --no-parental-gate turns it off again. Plays
// tests/playthroughs/parental_gate.script and reads the trace back.
#include <gtest/gtest.h>
#include <jansson.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

const std::string kStoreSearch = "market://search?q=pub:Fernlight";

class ParentalGateProgram : public ::testing::Test {
protected:
    bvtest::TempDir dir;

    // Runs the program on a script with the extra flags; returns the trace's
    // gate, url and parentalGate setting events as "ev what url why" lines.
    std::vector<std::string> play(const std::string& flags, const std::string& script, int* status = nullptr) {
        const std::string trace = dir.path() + "/trace.jsonl";
        std::remove(trace.c_str());
        const std::string command = std::string("'") + BV_BINARY_DIR + "/brightvale' --headless " + flags +
                                    " --script '" + script + "' --trace '" + trace + "' --writable '" + dir.path() +
                                    "/w' --shots '" + dir.path() + "' --assets '" + BV_TEST_ASSETS +
                                    "' --feed-server http://127.0.0.1:1 > '" + dir.path() + "/out.txt' 2>&1";
        const int result = std::system(command.c_str());
        if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        std::vector<std::string> out;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            json_error_t error;
            json_t* o = json_loads(line.c_str(), 0, &error);
            if (!o) continue;
            auto text = [o](const char* key) {
                json_t* v = json_object_get(o, key);
                return json_is_string(v) ? std::string(json_string_value(v)) : std::string();
            };
            const std::string ev = text("ev");
            if (ev == "gate") out.push_back("gate " + text("what") + " " + text("url") + " " + text("why"));
            if (ev == "url") out.push_back("url " + text("url"));
            if (ev == "setting" && text("key") == "parentalGate")
                out.push_back(std::string("setting parentalGate ") +
                              (json_is_true(json_object_get(o, "value")) ? "true" : "false"));
            json_decref(o);
        }
        return out;
    }
    // A script that taps more fun on the main menu and waits the gate's time out.
    std::string moreFunOnce() {
        return dir.write("more_fun.script",
                         "until entered name=MainMenu timeout 10\nwait 1.2\ntap @modal/btnOk\nwait 1\n"
                         "tap @moreFun\nwait 11\n");
    }
};

TEST_F(ParentalGateProgram, TheFlagTurnsItOnForThisAndLaterLaunchesAndItsOppositeOff) {
    int status = -1;
    const auto on =
        play("--parental-gate", std::string(BV_SOURCE_DIR) + "/tests/playthroughs/parental_gate.script", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(on, (std::vector<std::string>{
                      "setting parentalGate true",
                      "gate shown " + kStoreSearch + " ",
                      "gate refused " + kStoreSearch + " close",
                      "gate shown " + kStoreSearch + " ",
                      "gate refused " + kStoreSearch + " back",
                      "gate shown " + kStoreSearch + " ",
                      "gate passed " + kStoreSearch + " ",
                      "url " + kStoreSearch,
                  }));

    // No flag: the stored setting holds, and the gate times out with nothing opened.
    EXPECT_EQ(play("", moreFunOnce()), (std::vector<std::string>{"gate shown " + kStoreSearch + " ",
                                                                 "gate refused " + kStoreSearch + " timeout"}));

    EXPECT_EQ(play("--no-parental-gate", moreFunOnce()),
              (std::vector<std::string>{"setting parentalGate false", "url " + kStoreSearch}));
}

}  // namespace
