#pragma once
// Node: the scene graph's element. Position, anchor, size, scale, rotation,
// visibility, opacity, colour, z-orders, children, actions and lifecycle hooks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

class Action;
class DrawList;
class ActionManager;
class PhysicsBody;

class Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;
    // Returns false only when the node cannot be set up.
    virtual bool init() { return true; }

    // --- identity ---
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    // The class name the trace and the driver show ("Node", "Sprite", a game class).
    virtual const char* typeName() const { return "Node"; }

    // --- geometry (design units, parent space) ---
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { setPosition({x, y}); }
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Anchor in normalised content coordinates (0,0 bottom left .. 1,1 top right).
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    // When set, position places the bottom-left corner and the anchor is only the
    // centre of rotation and scale (layers and scenes use this).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return size_; }
    void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    void setScale(float sx, float sy) {
        setScaleX(sx);
        setScaleY(sy);
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The X scale (scenes mostly scale uniformly).
    float getScale() const { return scaleX_; }
    // Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    // --- look ---
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    // When on (the default), children are drawn with this node's opacity multiplied in.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    // Opacity after multiplying down the cascading ancestors (0..255).
    uint8_t getDisplayedOpacity() const;
    void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }

    // --- z-order ---
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    // Draw order across the whole scene; higher is drawn later (on top). Default 0.
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }

    // --- tree ---
    // Retains child and makes it the last of its z. Null is ignored (a node
    // that could not be made, said where it was made); a child that has a
    // parent already, or is this node or one above it, is misuse
    // (engine/core/misuse.h).
    void addChild(Node* child);
    void addChild(Node* child, int localZ);
    void addChild(Node* child, int localZ, const std::string& name);
    void addChild(Node* child, int localZ, int tag);
    // Detaches child (it exits the stage if running) and releases the parent's
    // ownership; with cleanup its actions are stopped too.
    void removeChild(Node* child, bool cleanup = true);
    // Detaches this node from its parent, its actions stopped.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    // Detaches this node from its parent; with cleanup its actions are stopped,
    // without it they go on if the node is added somewhere again.
    void removeFromParentAndCleanup(bool cleanup) {
        if (parent_) parent_->removeChild(this, cleanup);
    }
    // Detaches every child, their actions stopped.
    void removeAllChildren();
    Node* getParent() const { return parent_; }
    // Children in draw order: local z, then order of insertion.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    // A descendant by a slash path of names ("Girl1/Main/faceBone").
    Node* getChildByPath(const std::string& path) const;
    // The first descendant with that name, depth first (this node excluded).
    Node* findDescendant(const std::string& name) const;

    // --- transforms ---
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle in the parent's coordinates (axis-aligned bounds).
    Rect getBoundingBox() const;
    // The content rectangle in world (design) coordinates, axis-aligned: where
    // the node is drawn, whatever its parents do.
    Rect getWorldBoundingBox() const;

    // --- lifecycle ---
    // Called when the node joins the running scene; overriders call the base first.
    virtual void onEnter();
    // Called when the scene's entry transition has finished.
    virtual void onEnterTransitionDidFinish();
    // Called when the node leaves the running scene (also at the start of a fade out).
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // A frozen node and everything below it stand still for good: their actions,
    // timelines, updates and callbacks no longer run, though they are still
    // drawn. The stage freezes a screen in the moment it starts to leave.
    void freeze() { frozen_ = true; }
    // Whether this node or one above it is frozen.
    bool isFrozen() const;

    // --- actions ---
    // Runs the action on this node (retained until it ends or is stopped). Returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- per-frame update ---
    // Calls update(dt) every frame while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return updateScheduled_; }
    virtual void update(float dt) {}

    // --- physics ---
    // Attaches a static body (retained); null removes it.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return physicsBody_.get(); }

    // --- drawing ---
    // Adds this node's own drawing (not its children's) to the list; world is
    // node-to-world, alpha the displayed opacity 0..1.
    virtual void draw(DrawList& list, const AffineTransform& world, float alpha) {}

private:
    friend class ActionManager;
    friend struct TestAccess;  // the tests' view of the engine's internals (tests/support/engine_internals.h)
    void sortChildren() const;
    void detachChild(size_t index, bool cleanup);
    // Whether node is this node or one of its ancestors.
    bool isOrIsBelow(const Node* node) const;
    void updateActionRegistration();

    std::string name_;
    int tag_ = -1;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool cascadeOpacity_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    int localZ_ = 0;
    float globalZ_ = 0;
    uint64_t arrival_ = 0;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;  // owned (retained)
    mutable bool childrenDirty_ = false;

    bool running_ = false;
    bool frozen_ = false;
    bool updateScheduled_ = false;
    std::vector<RefPtr<Action>> actions_;
    bool inActionManager_ = false;
    bool inUpdateList_ = false;
    RefPtr<PhysicsBody> physicsBody_;
};

// Calls fn for root and every node below it in drawing order: a node's children
// with local z below 0, then the node, then its other children. With skipHidden,
// a hidden node and everything below it are passed over.
void visitInDrawOrder(Node* root, const std::function<void(Node*)>& fn, bool skipHidden);

}  // namespace engine
