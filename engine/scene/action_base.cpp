#include "engine/scene/action_base.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    started_ = true;
    done_ = false;
    stopped_ = false;
}

void Action::stop() {
    stopped_ = true;
    done_ = true;
}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

double FiniteTimeAction::step(double dt) {
    elapsed_ += dt;
    if (elapsed_ >= duration_ - kTimeEpsilon) {
        update(1.0);
        done_ = true;
        return std::max(0.0, elapsed_ - duration_);
    }
    update(duration_ > 0 ? elapsed_ / duration_ : 1.0);
    return kNotDone;
}

}  // namespace engine
