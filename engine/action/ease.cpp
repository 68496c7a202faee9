#include "engine/action/ease.h"

#include <cmath>

namespace engine {
namespace ease {

double bounceOut(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double bounceIn(double t) { return 1 - bounceOut(1 - t); }
double bounceInOut(double t) { return t < 0.5 ? bounceIn(t * 2) * 0.5 : bounceOut(t * 2 - 1) * 0.5 + 0.5; }

double exponentialIn(double t) { return t <= 0 ? 0 : std::pow(2.0, 10 * (t - 1)) - 0.001; }
double exponentialOut(double t) { return t >= 1 ? 1 : -std::pow(2.0, -10 * t) + 1; }
double exponentialInOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t *= 2;
    if (t < 1) return 0.5 * std::pow(2.0, 10 * (t - 1));
    return 0.5 * (-std::pow(2.0, -10 * (t - 1)) + 2);
}

constexpr double kOvershoot = 1.70158;
double backIn(double t) { return t >= 1 ? 1 : t * t * ((kOvershoot + 1) * t - kOvershoot); }
double backOut(double t) {
    if (t >= 1) return 1;
    t -= 1;
    return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
}
double backInOut(double t) {
    const double s = kOvershoot * 1.525;
    t *= 2;
    if (t < 1) return t * t * ((s + 1) * t - s) / 2;
    t -= 2;
    return t * t * ((s + 1) * t + s) / 2 + 1;
}
double sineInOut(double t) { return -0.5 * (std::cos(M_PI * t) - 1); }
double quadInOut(double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }

}  // namespace ease

EaseAction::EaseAction(Action* inner, double (*curve)(double))
    : FiniteTimeAction(inner->getDuration()), inner_(inner), curve_(curve) {}

EaseAction* EaseAction::create(Action* inner, double (*curve)(double)) {
    if (!inner) return nullptr;
    auto* e = new EaseAction(inner, curve);
    e->autorelease();
    return e;
}

void EaseAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseAction::update(double t) { inner_->update(t >= 1.0 ? 1.0 : curve_(t)); }

void EaseAction::stop() {
    inner_->stop();
    FiniteTimeAction::stop();
}

}  // namespace engine
