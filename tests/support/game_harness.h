#pragma once
// The in-process game harness every game test uses: launches the game from
// its start-up handler in simulated time against the asset pack, drives
// touches and keys, and reads the recorded trace.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "engine/core/trace.h"
#include "support/temp_dir.h"

namespace bvtest {

// A promotion server address where nothing answers (port 9 takes root to open),
// so that a server someone runs on the build's default address never reaches a test.
inline constexpr const char* kNoFeedServer = "http://127.0.0.1:9";

class GameHarness {
public:
    GameHarness();
    ~GameHarness();

    // Launches the game as the hosts do (writable folder in a fresh temp dir unless given).
    void launch(const std::string& writable = "");
    // Sets the engine up (files, store, view, search paths) without running the start-up scene.
    void setUpOnly(const std::string& writable = "");
    bv::Driver& driver() { return *driver_; }

    void frames(int n);
    void advance(double seconds);
    // Advances until an event of kind (with the given fields) is recorded after
    // this call; returns it, or fails the test after timeout seconds.
    engine::trace::Event until(const std::string& kind,
                               const std::vector<std::pair<std::string, std::string>>& fields = {},
                               double timeout = 30);
    // Taps a point or "@Node/Path".
    void tap(const std::string& where);
    void tap(engine::Vec2 p);
    engine::Vec2 point(const std::string& where);

    // Every event so far, or of one kind, or after index `from`.
    const std::vector<engine::trace::Event>& all() const { return recorder_.events; }
    std::vector<engine::trace::Event> events(const std::string& kind, size_t from = 0) const;
    // Index for `events(kind, mark())`: only what happens from now on.
    size_t mark() const { return recorder_.events.size(); }
    // The events of these kinds as "kind field=value ..." lines (for readable failures).
    std::string describe(const std::vector<std::string>& kinds, size_t from = 0) const;
    double now() const;
    const TempDir& writable() const { return writable_; }

private:
    std::unique_ptr<bv::Driver> driver_;
    engine::trace::MemoryRecorder recorder_;
    TempDir writable_;
};

}  // namespace bvtest
