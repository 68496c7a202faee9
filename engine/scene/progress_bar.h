#pragma once
// A bar that shows part of a sprite: percentage 0..100 of it, growing from the
// midpoint in the directions of the change rate.
#include "engine/scene/action_base.h"
#include "engine/scene/sprite.h"

namespace engine {

class ProgressBar : public Node {
public:
    enum class Type { Bar, Radial };
    // A bar showing sprite (which becomes its child image); null if sprite is null.
    static ProgressBar* create(Sprite* sprite);
    const char* typeName() const override { return "ProgressBar"; }
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    // Where the bar grows from, normalised ((0, 0.5): from the left edge).
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    // Which axes grow: (1, 0) horizontal only.
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    // 0..100, clamped.
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_.get(); }
    // The visible part, in the bar's own units.
    Rect visibleArea() const;

    void draw(DrawList& list, const AffineTransform& world, float alpha) override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

// Moves a progress bar's percentage from its current value to `to` over the duration.
class ProgressTo : public FiniteTimeAction {
public:
    static ProgressTo* create(double seconds, float to);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    ProgressTo(double s, float to) : FiniteTimeAction(s), to_(to) {}
    float from_ = 0, to_;
};

}  // namespace engine
