#pragma once
// Helpers for the tests of the adult check in front of links out: answering
// the gate as an adult does, and what a screen does after a link is asked for
// (every event but the gate's own and the link's), to compare a run with the
// gate on against one with it off.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/storage/settings_store.h"
#include "game/services/parental_gate.h"
#include "support/game_harness.h"

namespace bvtest {

// Turns the gate on or off and puts it in front of the URL opener (a harness
// set up without the start-up has none).
inline void setParentalGate(bool on) {
    engine::SettingsStore::instance().setBool(ParentalGate::kSettingKey, on);
    ParentalGate::install();
}

// One finger on the gate's button for its whole time, then lifted.
inline void holdGate(GameHarness& game) {
    const engine::Vec2 button = game.point("@gateHold");
    game.driver().down(0, button);
    game.advance(ParentalGate::kHoldSeconds);
    game.driver().up(0, button);
    game.frames(1);
}

// The URLs of the `url` events since from, in order.
inline std::vector<std::string> openedUrls(const GameHarness& game, size_t from) {
    std::vector<std::string> out;
    for (const auto& e : game.events("url", from)) out.push_back(e.str("url"));
    return out;
}

// The `gate` events since from, as "what url[ why]".
inline std::vector<std::string> gateEvents(const GameHarness& game, size_t from) {
    std::vector<std::string> out;
    for (const auto& e : game.events("gate", from)) {
        std::string line = e.str("what") + " " + e.str("url");
        if (e.get("why")) line += " " + e.str("why");
        out.push_back(line);
    }
    return out;
}

// What the game did since from, seconds after t0: every event except the
// gate's own (its events, sounds and timeline), the opened link and log lines.
inline std::vector<std::string> screenEvents(const GameHarness& game, size_t from, double t0) {
    std::vector<std::string> out;
    const auto& all = game.all();
    for (size_t i = from; i < all.size(); ++i) {
        const auto& e = all[i];
        if (e.ev == "gate" || e.ev == "url" || e.ev == "log") continue;
        if (e.ev == "effect" && e.str("file").rfind("sounds/gate/", 0) == 0) continue;
        if (e.ev == "anim" && e.str("file") == "parentalGate.csb") continue;
        char at[32];
        snprintf(at, sizeof at, "%+.3f ", e.t - t0);
        std::string line = at + e.ev;
        // Effect ids count every effect played, the gate's too.
        for (const auto& [key, value] : e.fields)
            if (key != "id") line += " " + key + "=" + value.toString();
        out.push_back(line);
    }
    return out;
}

}  // namespace bvtest
