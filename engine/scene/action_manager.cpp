#include "engine/scene/action_manager.h"

#include <algorithm>

#include "engine/scene/action_base.h"
#include "engine/scene/node.h"

namespace engine {

void ActionManager::addTarget(Node* n) { targets_.push_back(n); }

void ActionManager::removeTarget(Node* n) {
    for (auto& t : targets_)
        if (t == n) {
            t = nullptr;
            hasHoles_ = true;
        }
}

void ActionManager::addUpdateTarget(Node* n) { updateTargets_.push_back(n); }

void ActionManager::removeUpdateTarget(Node* n) {
    for (auto& t : updateTargets_)
        if (t == n) {
            t = nullptr;
            hasHoles_ = true;
        }
}

size_t ActionManager::targetCount() const {
    return std::count_if(targets_.begin(), targets_.end(), [](Node* n) { return n != nullptr; });
}

void ActionManager::update(double dt, int64_t frame) {
    frame_ = frame;
    // Only nodes registered before this frame began are advanced; later ones start next frame.
    const size_t count = targets_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* node = targets_[i];
        // A frozen screen (one that has started to leave) stands still.
        if (!node || !node->isRunning() || node->isFrozen()) continue;
        node->retain();  // a callback may remove the node from its parent
        auto& list = node->actions_;
        const size_t n = list.size();
        bool holes = false;
        for (size_t k = 0; k < n && k < list.size(); ++k) {
            Action* a = list[k].get();
            if (!a) {
                holes = true;
                continue;
            }
            if (a->startFrame_ >= frame) continue;
            a->retain();
            if (!a->isStarted()) a->startWithTarget(node);
            double left = a->step(dt);
            if ((left >= 0 || a->isStopped()) && k < list.size() && list[k].get() == a) {
                list[k] = nullptr;
                holes = true;
            }
            a->release();
            // A callback may have removed the node, or started its screen's leaving.
            if (!node->isRunning() || node->isFrozen()) break;
        }
        // Compact the stopped and finished actions (stopAction leaves holes too).
        if (holes || list.size() != n)
            list.erase(std::remove_if(list.begin(), list.end(), [](const RefPtr<Action>& p) { return !p; }),
                       list.end());
        if (list.empty() && node->inActionManager_) {
            node->inActionManager_ = false;
            targets_[i] = nullptr;
            hasHoles_ = true;
        }
        node->release();
    }
    const size_t ucount = updateTargets_.size();
    for (size_t i = 0; i < ucount; ++i) {
        Node* node = updateTargets_[i];
        if (!node || !node->isRunning() || node->isFrozen()) continue;
        node->retain();
        node->update(static_cast<float>(dt));
        node->release();
    }
    if (hasHoles_) {
        targets_.erase(std::remove(targets_.begin(), targets_.end(), nullptr), targets_.end());
        updateTargets_.erase(std::remove(updateTargets_.begin(), updateTargets_.end(), nullptr), updateTargets_.end());
        hasHoles_ = false;
    }
}

}  // namespace engine
