#pragma once
// HeldTool: something the player picks up and drags: an item for the bag, a
// sponge, a brush, a coin, a good for the trolley. A scene writes one row of
// data per tool (HeldToolRow); the scene frame does the rest:
//
//  - pickUp(p) in the scene's touch-began picks the first ready tool under the
//    finger: its pick sound, its held look, onPick (pause its glow, show the hint);
//  - every move of that finger puts the tool under it, and a tool with a drop
//    target lands as soon as its box overlaps the target's (onLand); a tool
//    still held after the move runs onMove (a scene's own count of strokes);
//  - when that finger lifts before the tool has landed or finished its rub, the
//    tool takes its rest look, flies home and, attentionDelay later, restarts
//    its attention loop if it is still ready and not held again.
//
// A tool picked up again while it flies home stops flying and follows the finger.
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/geometry.h"

namespace engine {
class Node;
}

// How a tool looks while held or at rest; unset fields are left as they are.
struct ToolLook {
    std::optional<engine::Vec2> anchor;
    std::optional<float> scale;
    const char* image = nullptr;  // a sprite's picture
};

// One tool, as the scene's table gives it.
struct HeldToolRow {
    engine::Node* node = nullptr;
    engine::Vec2 home;                // where a release sends it, in its parent's space
    double backSeconds = 0.3;         // the flight home after a release
    const char* pickSound = nullptr;  // played when it is picked up
    ToolLook held, rest;              // applied when picked up / when it goes home
    std::function<void()> onPick;     // besides following the finger
    std::function<void()> onRelease;  // at once, when let go short
    std::function<void()> attention;  // attentionDelay seconds after a release
    double attentionDelay = 0.3;
    engine::Node* dropTarget = nullptr;  // lands when its box overlaps this node's while dragged
    std::function<void()> onLand;        // after landing (it is then neither ready nor held)
    std::function<void()> onMove;        // after each move of its finger that leaves it held, at the finger
};

class HeldTool {
public:
    explicit HeldTool(HeldToolRow row) : row_(std::move(row)) {}

    engine::Node* node() const { return row_.node; }
    const HeldToolRow& row() const { return row_; }
    // May be picked up. Setting it ready does not show or move anything.
    bool isReady() const { return ready_; }
    void setReady(bool ready) { ready_ = ready; }
    bool isHeld() const { return finger_ >= 0; }
    // The finger that holds it, or -1.
    int finger() const { return finger_; }

    // Picked up by finger: stops its flight home, takes the held look. (The frame
    // calls this; a scene calls SceneFrame::pickUp.)
    void grab(int finger);
    // Let go: not held any more, nothing else changes.
    void letGo() { finger_ = -1; }
    // Done with: neither ready nor held (it landed, or its rub is complete).
    void finish() {
        ready_ = false;
        letGo();
    }
    // Takes the rest look and flies home over seconds.
    void goHome(double seconds) const;
    // Flies to a place (its parent's space) over seconds, look unchanged.
    void flyTo(engine::Vec2 to, double seconds) const;
    // Applies a look.
    void apply(const ToolLook& look) const;

private:
    HeldToolRow row_;
    bool ready_ = false;
    int finger_ = -1;
};
