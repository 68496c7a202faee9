#pragma once
// Advances the actions and per-frame updates of running nodes, once a frame.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Node;

class ActionManager {
public:
    // The current engine context's action manager (engine/context.h).
    static ActionManager& instance();
    // Advances every running node's actions by dt; frame is the current frame
    // number (actions run in this frame start advancing at the next one).
    void update(double dt, int64_t frame);
    // The frame being processed (for stamping newly run actions).
    int64_t currentFrame() const { return frame_; }
    void setCurrentFrame(int64_t f) { frame_ = f; }
    size_t targetCount() const;

    // Internal, called by Node.
    void addTarget(Node* n);
    void removeTarget(Node* n);
    void addUpdateTarget(Node* n);
    void removeUpdateTarget(Node* n);

private:
    std::vector<Node*> targets_;
    std::vector<Node*> updateTargets_;
    bool hasHoles_ = false;
    int64_t frame_ = 0;
};

}  // namespace engine
