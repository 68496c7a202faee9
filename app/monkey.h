#pragma once
// The monkey: seeded random input for the headless driver, the way a small
// child plays: taps, drags, several fingers at once, the back key, the app sent
// to the background and back, and waits from one frame to two seconds. Most
// touches land on the centres of the running scene's visible nodes and most
// drags go from one node to others, so that tools are picked up and dropped
// on their targets; nodes that move or change (a glowing item) are chosen more
// often, a touch the game answers is dragged further (and back to where such
// a drag got an answer before), and a node whose touch
// left the screen (a home button, the exit dialog's "yes") is learned as a door
// and touched less often, so that the monkey gets deep into each screen.
//
// The same seed and the same game give the same input, frame for frame. The
// monkey draws from a generator of its own, never from the game's lrand48.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/driver.h"
#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/core/trace.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace bv {

struct MonkeyOptions {
    uint64_t seed = 0;
    long events = 0;  // input events to send (a down, a move, a lift, a key, a wait each count one)
    // The layer class of the pinned screen (see MonkeyHooks::reopen), "" for
    // none, and the events spent on other screens before it is opened again.
    std::string pinnedScreen;
    long strayEvents = 150;
    // Every listener gone and no scene change for this long is a stuck screen.
    double stuckSeconds = 10;
};

struct MonkeyReport {
    uint64_t seed = 0;
    long events = 0;
    double gameSeconds = 0;            // game time covered, every launch together
    int launches = 1;                  // the game is launched again after it ends
    std::vector<std::string> screens;  // every screen reached, in the order first reached
    std::string stuck;                 // what was found stuck, "" when nothing was

    // The closing note: "monkey: seed 7: 20000 events, 1843.2 s of game time, 2 launches; screens: A, B".
    std::string summary() const;
};

// What the monkey asks of its host.
struct MonkeyHooks {
    // Starts the game again after it has ended (the exit dialog's "yes"), on
    // the pinned screen if there is one; false ends the run.
    std::function<bool()> relaunch;
    // Opens the pinned screen again through a fade and returns its scene; empty
    // when nothing is pinned (the monkey then wanders freely).
    std::function<engine::Scene*()> reopen;
};

class Monkey : public engine::trace::Recorder {
public:
    // The running scene at the start is the pinned screen, if one is pinned.
    Monkey(Driver& driver, MonkeyOptions options, MonkeyHooks hooks);
    ~Monkey() override;
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Sends the events and returns what happened. Stops early at a stuck screen.
    MonkeyReport run();

    void onEvent(const engine::trace::Event& e) override;

private:
    struct Target {
        engine::Vec2 centre;
        engine::Vec2 half;  // half the node's world size, for a touch off its centre
        double weight;      // as a place to start a touch: lively and answering nodes more, doors less
        bool door;
    };
    // A node centre remembered on one screen.
    struct Mark {
        std::string screen;
        engine::Vec2 at;
    };
    struct Seen {
        engine::WeakRef<engine::Node> node;
        engine::Rect box;
        uint8_t opacity;
        double changedAt;
    };

    // The generator: splitmix64, the same sequence on every platform.
    uint64_t next();
    // 0 .. n-1 (n > 0).
    size_t below(size_t n);
    double unit();
    bool chance(double p) { return unit() < p; }

    void collectTargets();
    engine::Vec2 randomPoint();
    // A point on a visible node: where a touch starts (by weight), or where a drag goes (doors avoided).
    engine::Vec2 nodePoint(bool start);
    engine::Vec2 anyPoint();
    static bool marked(const std::vector<Mark>& marks, const std::string& screen, engine::Vec2 p);
    void remember(std::vector<Mark>& marks, const std::string& screen, engine::Vec2 p);
    // One of the marks of screen at random, or null.
    const Mark* pick(const std::vector<Mark>& marks, const std::string& screen);
    std::string screenName() const;

    void send(const std::function<void()>& input);
    void frame();
    void frames(long n);
    bool outOfEvents() const { return report_.events >= options_.events; }

    void tap(engine::Vec2 p);
    void drag();
    void fingers();
    void backKey();
    void backgroundAndBack();
    void wait();

    void afterAction();
    bool checkStuck();
    void note(const std::string& screen);

    Driver& driver_;
    MonkeyOptions options_;
    MonkeyHooks hooks_;
    uint64_t state_;
    MonkeyReport report_;
    std::vector<Target> targets_;
    std::map<const engine::Node*, Seen> seen_;
    std::string pinnedScreen_;
    long strayed_ = 0;
    double launchStart_ = 0;
    double stuckSince_ = -1;
    long answers_ = 0;             // effects and animations the game started (a touch that got an answer)
    long changes_ = 0;             // scene changes and ends of the game
    std::vector<Mark> doors_;      // touching these changed the screen
    std::vector<Mark> answering_;  // touching these started a sound or an animation
    std::vector<Mark> goals_;      // carrying an answered touch here got another answer
    bool touchedNode_ = false;     // nodePoint has given a point in this action
    engine::Vec2 firstNodePoint_;
};

}  // namespace bv
