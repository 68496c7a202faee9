#pragma once
// Action, what a node runs over time, and FiniteTimeAction, one with a
// duration: the base classes of every action (engine/action/ has the rest).
// A node owns the actions it runs and the action manager advances them, once
// a frame.
//
// Timing rules:
//  - An action advances from the frame after the one it was run in, and only
//    while its node is in the running scene.
//  - A finite action is a pure function of its clock: update(t) for t in 0..1,
//    with start values captured in startWithTarget (when the action begins).
//  - step(dt) returns the time left over when the action ends inside the step
//    (>= 0), or a negative value while it is still running. Sequences carry the
//    leftover into their next step, so long chains do not drift.
//  - A zero delay ends the frame: the sequence goes on at the next frame.
#include "engine/core/ref.h"

namespace engine {

class Node;
struct TestAccess;  // the tests' view of the engine's internals (tests/support/engine_internals.h)

// Tolerance when comparing accumulated game time with a duration.
constexpr double kTimeEpsilon = 1e-9;
constexpr double kNotDone = -1.0;

class Action : public Ref {
public:
    // Seconds; 0 for instant actions, infinity for endless ones.
    virtual double getDuration() const { return 0; }
    // Begins the action on target (captures start values). Called again on restart.
    virtual void startWithTarget(Node* target);
    // Advances dt seconds; leftover time if it ended in this step, else kNotDone.
    virtual double step(double dt) = 0;
    // Sets the action to fraction t (0..1) of its duration.
    virtual void update(double t) {}
    // Ends the action early; it will not be advanced again.
    virtual void stop();
    bool isDone() const { return done_; }
    bool isStarted() const { return started_; }
    bool isStopped() const { return stopped_; }
    // True for a zero delay, after which the enclosing sequence waits a frame.
    virtual bool endsFrame() const { return false; }
    // True if runAction binds the target at once (timelines apply frames before the node runs).
    virtual bool bindsAtOnce() const { return false; }
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;  // not owned: the node owns its actions
    bool started_ = false;
    bool done_ = false;
    bool stopped_ = false;
    int tag_ = -1;

private:
    friend class Node;
    friend class ActionManager;
    friend struct TestAccess;
    long long startFrame_ = -1;  // the frame in which runAction was called: it advances from the next one
};

// An action with a duration, driven through update(elapsed / duration).
class FiniteTimeAction : public Action {
public:
    double getDuration() const override { return duration_; }
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    double getElapsed() const { return elapsed_; }

protected:
    explicit FiniteTimeAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    double duration_;
    double elapsed_ = 0;
};

}  // namespace engine
