#pragma once
// Eases: an action whose clock is reshaped by a curve before it reaches the
// inner action. The curves are exposed as pure functions for tests.
#include <functional>

#include "engine/action/action.h"

namespace engine {

namespace ease {
double bounceOut(double t);
double bounceIn(double t);
double bounceInOut(double t);
double exponentialIn(double t);
double exponentialOut(double t);
double exponentialInOut(double t);
double backIn(double t);
double backOut(double t);
double backInOut(double t);
double sineInOut(double t);
double quadInOut(double t);
}  // namespace ease

// Runs inner with its clock mapped through curve (duration unchanged).
class EaseAction : public FiniteTimeAction {
public:
    static EaseAction* create(Action* inner, double (*curve)(double));
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;

private:
    EaseAction(Action* inner, double (*curve)(double));
    RefPtr<Action> inner_;
    double (*curve_)(double);
};

inline EaseAction* EaseBounceInOut(Action* a) { return EaseAction::create(a, ease::bounceInOut); }
inline EaseAction* EaseExponentialInOut(Action* a) { return EaseAction::create(a, ease::exponentialInOut); }
inline EaseAction* EaseBackIn(Action* a) { return EaseAction::create(a, ease::backIn); }
inline EaseAction* EaseBackOut(Action* a) { return EaseAction::create(a, ease::backOut); }
inline EaseAction* EaseBackInOut(Action* a) { return EaseAction::create(a, ease::backInOut); }
inline EaseAction* EaseSineInOut(Action* a) { return EaseAction::create(a, ease::sineInOut); }

}  // namespace engine
