#pragma once
// The actions that run other actions: one after another (Sequence), at once
// (Spawn), a number of times (Repeat) or until stopped (RepeatForever). The
// timing rules every action keeps are in engine/scene/action_base.h.
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/action_base.h"

namespace engine {

// Runs its actions one after another.
class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    // Seeks to fraction t (used under an ease); steps passed over run once.
    void update(double t) override;
    void stop() override;
    const std::vector<RefPtr<Action>>& actions() const { return actions_; }

private:
    explicit Sequence(const std::vector<Action*>& actions);
    std::vector<RefPtr<Action>> actions_;
    std::vector<double> starts_;
    size_t index_ = 0;
    double carry_ = 0;
    std::vector<bool> begun_;     // started in this run of the sequence
    std::vector<bool> finished_;  // reached its end in this run
};

// Runs its actions at the same time; ends when the longest ends.
class Spawn : public FiniteTimeAction {
public:
    static Spawn* create(std::initializer_list<Action*> actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(double t) override;
    void stop() override;

private:
    explicit Spawn(const std::vector<Action*>& actions);
    std::vector<RefPtr<Action>> actions_;
    std::vector<double> leftovers_;
};

// Runs an action a fixed number of times.
class Repeat : public FiniteTimeAction {
public:
    static Repeat* create(Action* action, unsigned times);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(double t) override;
    void stop() override;

private:
    Repeat(Action* action, unsigned times);
    RefPtr<Action> inner_;
    unsigned times_;
    unsigned count_ = 0;
};

// Runs an action again and again until stopped.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    double getDuration() const override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;

private:
    explicit RepeatForever(Action* action) : inner_(action) {}
    RefPtr<Action> inner_;
};

}  // namespace engine
