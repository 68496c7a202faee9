#pragma once
// The everyday actions: delay, callback, show/hide/place, move, scale, rotate,
// fade and tint. Each is made with create() (autoreleased) and run on a node;
// durations are seconds of game time; "to" actions capture where the node is
// when they begin, "by" actions are relative to it.
#include <functional>

#include "engine/action/action.h"
#include "engine/core/geometry.h"

namespace engine {

// Waits; a zero delay ends the frame (what follows in a sequence runs on the next frame).
class DelayTime : public FiniteTimeAction {
public:
    static DelayTime* create(double seconds);
    bool endsFrame() const override { return duration_ <= 0; }

public:
    // Use create(); public for createAutoreleased.
    explicit DelayTime(double s) : FiniteTimeAction(s) {}
};

// The base of the actions that happen at once, in the frame they are due.
class InstantAction : public Action {
public:
    double step(double dt) override;
    void update(double t) override;

protected:
    virtual void execute() = 0;
    bool executed_ = false;

public:
    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        executed_ = false;
    }
};

// Calls a function once.
class CallFunc : public InstantAction {
public:
    static CallFunc* create(std::function<void()> fn);

protected:
    void execute() override;

public:
    // Use create(); public for createAutoreleased.
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

private:
    std::function<void()> fn_;
};

// Calls a function once with the node it runs on.
class CallFuncN : public InstantAction {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);

protected:
    void execute() override;

public:
    // Use create(); public for createAutoreleased.
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}

private:
    std::function<void(Node*)> fn_;
};

// Makes the node visible.
class Show : public InstantAction {
public:
    static Show* create();

protected:
    void execute() override;
};

// Makes the node invisible.
class Hide : public InstantAction {
public:
    static Hide* create();

protected:
    void execute() override;
};

// Puts the node at a point (its parent's space).
class Place : public InstantAction {
public:
    static Place* create(Vec2 p);

protected:
    void execute() override;

public:
    // Use create(); public for createAutoreleased.
    explicit Place(Vec2 p) : p_(p) {}

private:
    Vec2 p_;
};

// Removes the target from its parent.
class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create();

protected:
    void execute() override;
};

// Moves the node in a straight line to a point (its parent's space).
class MoveTo : public FiniteTimeAction {
public:
    static MoveTo* create(double seconds, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(double t) override;

public:
    // Use create(); public for createAutoreleased.
    MoveTo(double s, Vec2 to) : FiniteTimeAction(s), to_(to) {}

private:
    Vec2 from_, to_;
};

// Moves the node by an offset; moves of several actions on one node add up.
class MoveBy : public FiniteTimeAction {
public:
    static MoveBy* create(double seconds, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(double t) override;

public:
    // Use create(); public for createAutoreleased.
    MoveBy(double s, Vec2 d) : FiniteTimeAction(s), delta_(d) {}

private:
    Vec2 delta_, start_, previous_;
    double lastT_ = 0;
};

// Scales the node to a scale, one for both axes or one each.
class ScaleTo : public FiniteTimeAction {
public:
    static ScaleTo* create(double seconds, float scale);
    static ScaleTo* create(double seconds, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(double t) override;

public:
    // Use create(); public for createAutoreleased.
    ScaleTo(double s, float sx, float sy) : FiniteTimeAction(s), toX_(sx), toY_(sy) {}

private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// Multiplies the node's scale by a factor.
class ScaleBy : public FiniteTimeAction {
public:
    static ScaleBy* create(double seconds, float factor);
    void startWithTarget(Node* target) override;
    void update(double t) override;

public:
    // Use create(); public for createAutoreleased.
    ScaleBy(double s, float f) : FiniteTimeAction(s), factor_(f) {}

private:
    float fromX_ = 1, fromY_ = 1, factor_;
};

// Rotates the node to an angle (degrees, clockwise).
class RotateTo : public FiniteTimeAction {
public:
    static RotateTo* create(double seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;

public:
    // Use create(); public for createAutoreleased.
    RotateTo(double s, float d) : FiniteTimeAction(s), to_(d) {}

private:
    float from_ = 0, to_;
};

// Rotates the node by an angle (degrees, clockwise).
class RotateBy : public FiniteTimeAction {
public:
    static RotateBy* create(double seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;

public:
    // Use create(); public for createAutoreleased.
    RotateBy(double s, float d) : FiniteTimeAction(s), delta_(d) {}

private:
    float from_ = 0, delta_;
};

// Changes the node's opacity to a value (0..255).
class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(double seconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double t) override;

public:
    // Use create(); public for createAutoreleased.
    FadeTo(double s, uint8_t o) : FiniteTimeAction(s), to_(o) {}

protected:
    uint8_t from_ = 255, to_;
};

// Fades the node to fully opaque.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(double seconds);

public:
    // Use create(); public for createAutoreleased.
    explicit FadeIn(double s) : FadeTo(s, 255) {}
};

// Fades the node to fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(double seconds);

public:
    // Use create(); public for createAutoreleased.
    explicit FadeOut(double s) : FadeTo(s, 0) {}
};

// Changes the node's colour to a tint.
class TintTo : public FiniteTimeAction {
public:
    static TintTo* create(double seconds, Color3B to);
    void startWithTarget(Node* target) override;
    void update(double t) override;

public:
    // Use create(); public for createAutoreleased.
    TintTo(double s, Color3B c) : FiniteTimeAction(s), to_(c) {}

private:
    Color3B from_, to_;
};

}  // namespace engine
