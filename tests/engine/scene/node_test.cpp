// Nodes: transforms, bounding boxes, child order and lookup, reference
// counting with weak references and the autorelease pool.
#include "engine/scene/node.h"

#include <gtest/gtest.h>

#include "engine/action/basic_actions.h"
#include "engine/core/ref.h"

using namespace engine;

namespace {

// Nodes made by create() are autoreleased: drain the pool when a test ends.
struct Drain {
    ~Drain() { AutoreleasePool::instance().drain(); }
};

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
}

TEST(NodeTransform, AnchorScaleRotationAndParents) {
    Drain drain;
    RefPtr<Node> parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    parent->addChild(child);
    // The child's centre sits at its position in the parent, scaled and moved by the parent.
    expectNear(child->convertToWorldSpace({5, 10}), {120, 70});
    Rect box = child->getBoundingBox();
    EXPECT_EQ(box, Rect(5, 0, 10, 20));
    child->setRotation(90);  // clockwise
    box = child->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 10, 1e-4);
    expectNear(child->convertToWorldSpace({10, 10}), {120, 60});  // the right edge now points down
    expectNear(child->convertToNodeSpace(child->convertToWorldSpace({3, 4})), {3, 4});
}

TEST(NodeTransform, IgnoredAnchorScalesAboutTheAnchorButPlacesTheCorner) {
    Drain drain;
    RefPtr<Node> layer = Node::create();
    layer->setContentSize({960, 640});
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setIgnoreAnchorPointForPosition(true);
    expectNear(layer->convertToWorldSpace({0, 0}), {0, 0});
    layer->setScaleY(0.5f);
    expectNear(layer->convertToWorldSpace({0, 640}), {0, 480});  // squeezed about the centre
    layer->setAnchorPoint({0, 0});
    expectNear(layer->convertToWorldSpace({0, 640}), {0, 320});  // squeezed towards the bottom edge
}

TEST(NodeTree, ChildrenOrderedByZThenInsertionAndFoundByPath) {
    Drain drain;
    RefPtr<Node> root = Node::create();
    Node* a = Node::create();
    a->setName("a");
    Node* b = Node::create();
    b->setName("b");
    Node* c = Node::create();
    c->setName("c");
    root->addChild(a, 5);
    root->addChild(b, -1);
    root->addChild(c, 5);
    ASSERT_EQ(root->getChildren().size(), 3u);
    EXPECT_EQ(root->getChildren()[0], b);
    EXPECT_EQ(root->getChildren()[1], a);
    EXPECT_EQ(root->getChildren()[2], c);
    Node* deep = Node::create();
    deep->setName("deep");
    c->addChild(deep);
    EXPECT_EQ(root->getChildByPath("c/deep"), deep);
    EXPECT_EQ(root->getChildByPath("c/none"), nullptr);
    EXPECT_EQ(root->findDescendant("deep"), deep);
}

TEST(NodeTree, RemovingWithoutCleanupKeepsTheActions) {
    Drain drain;
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> kept = Node::create();
    RefPtr<Node> cleaned = Node::create();
    for (Node* n : {kept.get(), cleaned.get()}) {
        parent->addChild(n);
        n->runAction(MoveBy::create(1.0, {10, 0}));
    }
    kept->removeFromParentAndCleanup(false);
    cleaned->removeFromParentAndCleanup(true);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
}

TEST(NodeOpacity, CascadesDownTheTree) {
    Drain drain;
    RefPtr<Node> root = Node::create();
    Node* child = Node::create();
    root->addChild(child);
    root->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    root->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST(RefCounting, WeakRefReadsNullAfterDestructionAndPoolReleases) {
    WeakRef<Node> weak;
    {
        Node* n = Node::create();  // autoreleased: one owner, the pool
        weak = n;
        EXPECT_EQ(weak.get(), n);
        EXPECT_TRUE(AutoreleasePool::instance().contains(n));
    }
    AutoreleasePool::instance().drain();
    EXPECT_EQ(weak.get(), nullptr);

    RefPtr<Node> kept = Node::create();
    WeakRef<Node> second = kept.get();
    AutoreleasePool::instance().drain();
    EXPECT_NE(second.get(), nullptr) << "an owner keeps it past the drain";
    kept.reset();
    EXPECT_EQ(second.get(), nullptr);
}

}  // namespace
