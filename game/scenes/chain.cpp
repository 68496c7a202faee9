#include "game/scenes/chain.h"

#include "engine/action/action.h"
#include "engine/action/basic_actions.h"
#include "engine/scene/node.h"

namespace chain {

Step Step::pause(double seconds) {
    Step s;
    s.seconds_ = seconds < 0 ? 0 : seconds;
    return s;
}

engine::Action* sequence(const std::vector<Step>& steps) {
    std::vector<engine::Action*> actions;
    actions.reserve(steps.size());
    for (const Step& s : steps) {
        if (s.isWait())
            actions.push_back(engine::DelayTime::create(s.seconds()));
        else
            actions.push_back(engine::CallFunc::create(s.function()));
    }
    return engine::Sequence::create(actions);
}

engine::Action* forever(const std::vector<Step>& steps) { return engine::RepeatForever::create(sequence(steps)); }

engine::Action* run(engine::Node* node, std::initializer_list<Step> steps) {
    return run(node, std::vector<Step>(steps));
}

engine::Action* run(engine::Node* node, const std::vector<Step>& steps) {
    if (!node) return nullptr;
    return node->runAction(sequence(steps));
}

engine::Action* runForever(engine::Node* node, std::initializer_list<Step> steps) {
    if (!node) return nullptr;
    return node->runAction(forever(std::vector<Step>(steps)));
}

}  // namespace chain
