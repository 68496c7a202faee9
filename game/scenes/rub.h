#pragma once
// Rub: a held tool rubbed over the girl until treated layers have changed.
// Every move event of the holding finger is one rub step, whatever its length:
// for each layer, in order, when the tool's box overlaps the layer's box, the
// step counts, sounds every soundEvery counts, and moves the layer's opacity one
// step towards its goal; a layer whose opacity has reached the goal is done
// (set to doneOpacity). When every layer is done the rub is complete: effects
// stop, the count restarts and `completed` runs, once. A scene writes one row
// of data per rub (RubRow) and arms it when its step comes; the frame runs it.
//
//     rubs: up to 240 then 255 (a mask rubbed on), down below 136 (a first
//     rinse), down below 21 then 0 (a rinse that clears it), with one box for
//     every layer (a face area) or each layer's own box (two legs).
#include <functional>
#include <utility>
#include <vector>

namespace engine {
class Node;
}
class HeldTool;

enum class RubDirection {
    up,    // opacity rises by one a step; a layer is done at threshold or more
    down,  // opacity falls by one a step; a layer is done below threshold
};

// What a move off the target does.
enum class OffTarget {
    nothing,            // changes nothing and silences nothing
    silence,            // stops every sound effect
    silenceAndRecount,  // stops every sound effect and starts the count again
    silenceOffAll       // stops every sound effect only when the tool is off every layer's box,
                        // so that one layer's miss does not cut the sound of the layer it rubs
};

struct RubLayer {
    engine::Node* layer = nullptr;     // whose opacity shows the progress
    engine::Node* box = nullptr;       // the area the tool must overlap; null is the layer itself
    engine::Node* fadesOut = nullptr;  // an old layer lowered as this one rises, cleared at the end
};

struct RubRow {
    HeldTool* tool = nullptr;
    std::vector<RubLayer> layers;
    RubDirection direction = RubDirection::up;
    int threshold = 240;
    int doneOpacity = 255;  // set when a layer is done; -1 leaves the opacity reached
    const char* sound = nullptr;
    int soundEvery = 40;  // in counted steps
    OffTarget offTarget = OffTarget::nothing;
    bool silenceWhenLayerDone = false;    // a layer that is done stops every sound effect
    bool recountWhenLayerDone = false;    // ...and starts the count again
    std::function<void()> onTarget;       // each step over a layer's box (hide a pointer, show a sparkle)
    std::function<void()> offTargetHook;  // each step off it
    std::function<void()> completed;      // once, after the tool is finished with
};

// The part of a scene a rub needs: overlap in one space, sound effects.
class RubHost {
public:
    virtual ~RubHost() = default;
    virtual bool overlapsBox(const engine::Node* a, const engine::Node* b) const = 0;
    virtual void playRubSound(const char* file) = 0;
    virtual void stopRubSounds() = 0;
};

class Rub {
public:
    Rub(RubHost& host, RubRow row) : host_(host), row_(std::move(row)), done_(row_.layers.size(), false) {}

    // Makes it the step now due: the tool becomes ready, nothing is done, the count is 0.
    void arm();
    bool isArmed() const { return armed_; }
    // One move of the finger holding the tool (the tool is at the finger already).
    void step();
    int count() const { return count_; }
    bool isLayerDone(size_t i) const { return i < done_.size() && done_[i]; }
    const RubRow& row() const { return row_; }

private:
    // One layer's part of a step; whether the tool overlaps its box.
    bool layerStep(size_t i);
    bool reached(int opacity) const;

    RubHost& host_;
    RubRow row_;
    std::vector<bool> done_;
    int count_ = 0;
    bool armed_ = false;
};
