#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/misuse.h"
#include "engine/scene/action_base.h"
#include "engine/scene/action_manager.h"
#include "engine/scene/physics.h"

namespace engine {

namespace {
uint64_t g_arrival = 0;
}

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() : arrival_(++g_arrival) {}

Node::~Node() {
    if (inActionManager_) ActionManager::instance().removeTarget(this);
    if (inUpdateList_) ActionManager::instance().removeUpdateTarget(this);
    for (auto& a : actions_) a->stop();
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
void Node::setContentSize(Size s) { size_ = s; }

uint8_t Node::getDisplayedOpacity() const {
    float o = opacity_;
    for (const Node* p = parent_; p; p = p->parent_) {
        if (!p->cascadeOpacity_) break;
        o = o * p->opacity_ / 255.0f;
    }
    return static_cast<uint8_t>(std::lround(o));
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, int tag) {
    if (!child) return;
    child->setTag(tag);
    addChild(child, localZ);
}

void Node::addChild(Node* child, int localZ) {
    if (!child) return;  // a node that could not be made (its file is missing): said where it was made
    if (BV_MISUSE_IF(child->parent_ == this, "a child added twice")) return;
    if (BV_MISUSE_IF(child->parent_, "a child added to a second parent (remove it from the first)")) return;
    if (BV_MISUSE_IF(isOrIsBelow(child), "a node added below itself")) return;
    child->retain();
    child->localZ_ = localZ;
    child->arrival_ = ++g_arrival;
    child->parent_ = this;
    children_.push_back(child);
    childrenDirty_ = true;
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

bool Node::isOrIsBelow(const Node* node) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == node) return true;
    return false;
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children_[index];
    children_.erase(children_.begin() + static_cast<long>(index));
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->stopAllActions();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeAllChildren() {
    while (!children_.empty()) detachChild(children_.size() - 1, true);
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByPath(const std::string& path) const {
    const Node* n = this;
    size_t start = 0;
    while (n && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) n = n->getChildByName(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(n == this ? nullptr : n);
}

Node* Node::findDescendant(const std::string& name) const {
    for (Node* c : getChildren()) {
        if (c->name_ == name) return c;
        if (Node* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

// ---------------------------------------------------------------- transforms

AffineTransform Node::getNodeToParentTransform() const {
    float cs = 1, sn = 0;  // most nodes are not rotated: skip the trigonometry
    if (rotation_ != 0) {
        const float rad = rotation_ * static_cast<float>(M_PI) / 180.0f;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    const Vec2 anchorPx{anchor_.x * size_.width, anchor_.y * size_.height};
    // Clockwise rotation in a y-up space.
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    Vec2 origin = ignoreAnchor_ ? position_ + anchorPx : position_;
    Vec2 moved = t.applyVector(anchorPx);
    t.tx = origin.x - moved.x;
    t.ty = origin.y - moved.y;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }

Rect Node::getBoundingBox() const { return getNodeToParentTransform().applyRect({0, 0, size_.width, size_.height}); }

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyRect({0, 0, size_.width, size_.height});
}

// ---------------------------------------------------------------- lifecycle

void Node::updateActionRegistration() {
    bool want = running_ && !actions_.empty();
    if (want && !inActionManager_) {
        inActionManager_ = true;
        ActionManager::instance().addTarget(this);
    } else if (!want && inActionManager_) {
        inActionManager_ = false;
        ActionManager::instance().removeTarget(this);
    }
    bool wantUpdate = running_ && updateScheduled_;
    if (wantUpdate && !inUpdateList_) {
        inUpdateList_ = true;
        ActionManager::instance().addUpdateTarget(this);
    } else if (!wantUpdate && inUpdateList_) {
        inUpdateList_ = false;
        ActionManager::instance().removeUpdateTarget(this);
    }
}

void Node::onEnter() {
    running_ = true;
    updateActionRegistration();
    // Children may be added by a child's onEnter; iterate over a snapshot.
    auto kids = getChildren();
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this && !c->running_) c->onEnter();
        c->release();
    }
}

void Node::onEnterTransitionDidFinish() {
    auto kids = getChildren();
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
        c->release();
    }
}

void Node::onExitTransitionDidStart() {
    auto kids = getChildren();
    for (Node* c : kids) c->onExitTransitionDidStart();
}

void Node::onExit() {
    running_ = false;
    updateActionRegistration();
    auto kids = getChildren();
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->running_) c->onExit();
        c->release();
    }
}

bool Node::isFrozen() const {
    for (const Node* n = this; n; n = n->parent_)
        if (n->frozen_) return true;
    return false;
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    action->startFrame_ = ActionManager::instance().currentFrame();
    actions_.emplace_back(action);
    if (action->bindsAtOnce()) action->startWithTarget(this);
    updateActionRegistration();
    return action;
}

void Node::stopAllActions() {
    for (auto& a : actions_)
        if (a) a->stop();
    actions_.clear();
}

void Node::stopAction(Action* action) {
    // Entries are nulled, not erased, so that an update in progress keeps its place;
    // the action manager compacts the list.
    for (auto& a : actions_)
        if (a.get() == action) {
            a->stop();
            a = nullptr;
        }
}

void Node::stopActionByTag(int tag) {
    for (auto& a : actions_)
        if (a && a->getTag() == tag) {
            stopAction(a.get());
            return;
        }
}

Action* Node::getActionByTag(int tag) const {
    for (auto& a : actions_)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    return std::count_if(actions_.begin(), actions_.end(), [](const RefPtr<Action>& p) { return p && !p->isDone(); });
}

void visitInDrawOrder(Node* root, const std::function<void(Node*)>& fn, bool skipHidden) {
    if (!root || (skipHidden && !root->isVisible())) return;
    const auto& kids = root->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visitInDrawOrder(kids[i], fn, skipHidden);
    fn(root);
    for (; i < kids.size(); ++i) visitInDrawOrder(kids[i], fn, skipHidden);
}

void Node::setPhysicsBody(PhysicsBody* body) { physicsBody_ = body; }

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    updateActionRegistration();
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    updateActionRegistration();
}

}  // namespace engine
