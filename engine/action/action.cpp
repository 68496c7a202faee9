#include "engine/action/action.h"

#include <algorithm>
#include <limits>

namespace engine {

// ---------------------------------------------------------------- Sequence

namespace {
double sumDurations(const std::vector<Action*>& actions) {
    double d = 0;
    for (Action* a : actions)
        if (a) d += a->getDuration();
    return d;
}
std::vector<Action*> withoutNulls(const std::vector<Action*>& actions) {
    std::vector<Action*> out;
    for (Action* a : actions)
        if (a) out.push_back(a);
    return out;
}
}  // namespace

Sequence::Sequence(const std::vector<Action*>& actions) : FiniteTimeAction(sumDurations(actions)) {
    double start = 0;
    for (Action* a : actions) {
        actions_.emplace_back(a);
        starts_.push_back(start);
        start += a->getDuration();
    }
    begun_.assign(actions_.size(), false);
    finished_.assign(actions_.size(), false);
}

Sequence* Sequence::create(std::initializer_list<Action*> actions) { return create(std::vector<Action*>(actions)); }

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* s = new Sequence(withoutNulls(actions));
    s->autorelease();
    return s;
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    index_ = 0;
    carry_ = 0;
    begun_.assign(actions_.size(), false);
    finished_.assign(actions_.size(), false);
}

double Sequence::step(double dt) {
    double remaining = dt + carry_;
    carry_ = 0;
    elapsed_ += dt;
    while (index_ < actions_.size()) {
        Action* a = actions_[index_].get();
        if (!begun_[index_]) {
            a->startWithTarget(target_);
            begun_[index_] = true;
        }
        double left = a->step(remaining);
        if (stopped_) return kNotDone;  // a callback stopped this sequence
        if (left < 0) return kNotDone;
        finished_[index_] = true;
        ++index_;
        remaining = left;
        if (a->endsFrame() && index_ < actions_.size()) {
            carry_ = remaining;
            return kNotDone;
        }
    }
    done_ = true;
    return remaining;
}

void Sequence::update(double t) {
    double now = t * duration_;
    for (size_t i = 0; i < actions_.size() && !stopped_; ++i) {
        Action* a = actions_[i].get();
        double d = a->getDuration();
        double start = starts_[i];
        auto begin = [&] {
            if (!begun_[i]) {
                a->startWithTarget(target_);
                begun_[i] = true;
            }
        };
        if (now + kTimeEpsilon >= start + d) {
            // Passed over: make sure it has reached its end once.
            begin();
            if (!finished_[i]) {
                if (d > 0)
                    a->update(1.0);
                else
                    a->step(0);
                finished_[i] = true;
            } else if (d > 0) {
                a->update(1.0);
            }
        } else if (now >= start) {
            begin();
            a->update(d > 0 ? (now - start) / d : 1.0);
        } else if (begun_[i] && d > 0) {
            // Time went back (an overshooting ease): rewind later steps.
            a->update(0.0);
            finished_[i] = false;
        }
    }
}

void Sequence::stop() {
    if (index_ < actions_.size() && begun_[index_]) actions_[index_]->stop();
    FiniteTimeAction::stop();
}

// ---------------------------------------------------------------- Spawn

namespace {
double maxDuration(const std::vector<Action*>& actions) {
    double d = 0;
    for (Action* a : actions) d = std::max(d, a->getDuration());
    return d;
}
}  // namespace

Spawn::Spawn(const std::vector<Action*>& actions) : FiniteTimeAction(maxDuration(actions)) {
    for (Action* a : actions) actions_.emplace_back(a);
}

Spawn* Spawn::create(std::initializer_list<Action*> actions) {
    auto* s = new Spawn(withoutNulls(actions));
    s->autorelease();
    return s;
}

void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    for (auto& a : actions_) a->startWithTarget(target);
    leftovers_.assign(actions_.size(), -1);
}

double Spawn::step(double dt) {
    elapsed_ += dt;
    bool all = true;
    double leftover = std::numeric_limits<double>::max();
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (leftovers_[i] < 0)
            leftovers_[i] = actions_[i]->step(dt);
        else
            leftovers_[i] += dt;
        if (stopped_) return kNotDone;
        if (leftovers_[i] < 0)
            all = false;
        else
            leftover = std::min(leftover, leftovers_[i]);
    }
    if (!all) return kNotDone;
    done_ = true;
    return actions_.empty() ? dt : leftover;
}

void Spawn::update(double t) {
    double now = t * duration_;
    for (auto& a : actions_) {
        double d = a->getDuration();
        a->update(d > 0 ? std::min(1.0, now / d) : 1.0);
    }
}

void Spawn::stop() {
    for (auto& a : actions_)
        if (a->isStarted() && !a->isDone()) a->stop();
    FiniteTimeAction::stop();
}

// ---------------------------------------------------------------- Repeat

Repeat::Repeat(Action* action, unsigned times)
    : FiniteTimeAction(action->getDuration() * times), inner_(action), times_(times) {}

Repeat* Repeat::create(Action* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat(action, times);
    r->autorelease();
    return r;
}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    count_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

double Repeat::step(double dt) {
    if (times_ == 0) {
        done_ = true;
        return dt;
    }
    elapsed_ += dt;
    double remaining = dt;
    while (true) {
        double left = inner_->step(remaining);
        if (stopped_ || left < 0) return kNotDone;
        if (++count_ >= times_) {
            done_ = true;
            return left;
        }
        inner_->startWithTarget(target_);
        remaining = left;
        // An instant inner action repeats at most once a frame beyond the first run.
        if (inner_->getDuration() <= 0 && remaining <= 0) return kNotDone;
    }
}

void Repeat::update(double t) {
    if (times_ == 0) return;
    double scaled = t * times_;
    unsigned whole = static_cast<unsigned>(scaled);
    while (count_ < whole && count_ < times_) {
        inner_->update(1.0);
        ++count_;
        if (count_ < times_) inner_->startWithTarget(target_);
    }
    if (count_ < times_) inner_->update(scaled - whole);
}

void Repeat::stop() {
    if (inner_->isStarted()) inner_->stop();
    FiniteTimeAction::stop();
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(Action* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever(action);
    r->autorelease();
    return r;
}

double RepeatForever::getDuration() const { return std::numeric_limits<double>::infinity(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

double RepeatForever::step(double dt) {
    double remaining = dt;
    // Bounded so that a zero-length inner action runs once a frame, not forever.
    for (int guard = 0; guard < 1000; ++guard) {
        double left = inner_->step(remaining);
        if (stopped_ || left < 0) return kNotDone;
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0) return kNotDone;
        remaining = left;
        if (remaining <= 0) return kNotDone;
    }
    return kNotDone;
}

void RepeatForever::stop() {
    if (inner_->isStarted()) inner_->stop();
    Action::stop();
}

}  // namespace engine
