// Sequence timing: no drift over long chains, zero delays end the frame,
// actions wait for their node to enter, composites and eases land exactly.
#include <gtest/gtest.h>

#include <vector>

#include "engine/action/action.h"
#include "engine/action/basic_actions.h"
#include "engine/action/ease.h"
#include "support/engine_fixture.h"
#include "support/engine_internals.h"

using namespace engine;

namespace {

class SequenceTiming : public bvtest::EngineTest {
protected:
    Node* node = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        Scene* scene = runEmptyScene();
        node = Node::create();
        scene->addChild(node);
    }
    int64_t frame() const { return Stage::instance().getFrame(); }
};

TEST_F(SequenceTiming, FortyStepChainOfFiftyEightSecondsEndsOnItsFrame) {
    // Irregular steps, none a whole number of frames on its own: 20 x (0.71 + 2.19) = 58 s.
    std::vector<Action*> steps;
    std::vector<int64_t> calledAt;
    for (int i = 0; i < 20; ++i) {
        steps.push_back(DelayTime::create(0.71));
        steps.push_back(DelayTime::create(2.19));
    }
    std::vector<Action*> withCalls;
    for (Action* a : steps) {
        withCalls.push_back(a);
        withCalls.push_back(CallFunc::create([&] { calledAt.push_back(frame()); }));
    }
    const int64_t start = frame();
    node->runAction(Sequence::create(withCalls));
    seconds(60);
    ASSERT_EQ(calledAt.size(), 40u);
    EXPECT_EQ(calledAt.back() - start, 58 * 30) << "the last step must land on the frame of 58 s";
    // Every step lands on the first frame at or after its scheduled time.
    double scheduled = 0;
    for (size_t i = 0; i < calledAt.size(); ++i) {
        scheduled += (i % 2 == 0) ? 0.71 : 2.19;
        int64_t expected = static_cast<int64_t>(std::ceil(scheduled * 30 - 1e-6));
        EXPECT_EQ(calledAt[i] - start, expected) << "step " << i;
    }
}

TEST_F(SequenceTiming, ZeroDelayEndsTheFrame) {
    std::vector<int64_t> at;
    auto mark = [&] { return CallFunc::create([&] { at.push_back(frame()); }); };
    const int64_t start = frame();
    node->runAction(Sequence::create(
        {mark(), DelayTime::create(0), mark(), DelayTime::create(0), DelayTime::create(0), mark(), mark()}));
    frames(5);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[0] - start, 1);
    EXPECT_EQ(at[1] - start, 2);
    EXPECT_EQ(at[2] - start, 4);  // two zero delays: two frames
    EXPECT_EQ(at[3] - start, 4);  // an instant step after a call runs in the same frame
}

TEST_F(SequenceTiming, ActionsWaitForTheirNodeToEnter) {
    RefPtr<Node> loose = Node::create();
    loose->runAction(MoveTo::create(1.0, {30, 0}));
    frames(45);
    EXPECT_EQ(loose->getPosition(), Vec2(0, 0)) << "a node outside the running scene must not move";
    Stage::instance().getRunningScene()->addChild(loose.get());
    frames(15);
    EXPECT_NEAR(loose->getPosition().x, 15, 1e-3) << "the move starts counting when the node enters";
    frames(15);
    EXPECT_EQ(loose->getPosition(), Vec2(30, 0));
}

TEST_F(SequenceTiming, StartValuesAreCapturedWhenAStepBegins) {
    node->runAction(Sequence::create({MoveTo::create(0.5, {100, 0}), MoveTo::create(0.5, {100, 50})}));
    seconds(0.5);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    seconds(0.2);
    EXPECT_NEAR(node->getPosition().x, 100, 1e-4);
    EXPECT_NEAR(node->getPosition().y, 20, 1e-3);
    seconds(0.3);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
}

TEST_F(SequenceTiming, RepeatForeverKeepsItsPeriod) {
    int calls = 0;
    node->runAction(
        RepeatForever::create(Sequence::create({DelayTime::create(0.7), CallFunc::create([&] { ++calls; })})));
    seconds(7.0);
    EXPECT_EQ(calls, 10);
    node->stopAllActions();
    seconds(2.0);
    EXPECT_EQ(calls, 10) << "stopped actions must not run";
}

TEST_F(SequenceTiming, TwoMoveBysOnOneNodeAddUp) {
    node->runAction(MoveBy::create(1.0, {0, 10}));
    node->runAction(MoveBy::create(2.0, {6, 0}));
    seconds(1.0);
    EXPECT_NEAR(node->getPosition().y, 10, 1e-3);
    EXPECT_NEAR(node->getPosition().x, 3, 1e-3);
    seconds(1.0);
    EXPECT_NEAR(node->getPosition().x, 6, 1e-3);
    EXPECT_NEAR(node->getPosition().y, 10, 1e-3);
}

TEST_F(SequenceTiming, SpawnAndRepeatEndTogether) {
    std::vector<int64_t> at;
    const int64_t start = frame();
    node->runAction(Sequence::create(
        {Spawn::create({MoveBy::create(1.0, {10, 0}), ScaleTo::create(0.5, 2)}),
         Repeat::create(Sequence::create({DelayTime::create(0.2), CallFunc::create([&] { at.push_back(frame()); })}),
                        3),
         CallFunc::create([&] { at.push_back(-frame()); })}));
    seconds(2);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[0] - start, 36);
    EXPECT_EQ(at[2] - start, 48);
    EXPECT_EQ(-at[3] - start, 48);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_EQ(node->getScaleX(), 2);
}

TEST_F(SequenceTiming, CallbackThatStopsItsNodeEndsTheChain) {
    int after = 0;
    node->runAction(
        Sequence::create({CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++after; })}));
    frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(TestAccess::actions(*node).empty()) << "the stopped chain is swept from its node";
}

// An action run from inside a frame (a callback's) is stamped with that frame
// and first advances in the next, as one run between frames does.
TEST_F(SequenceTiming, AnActionRunInAFrameAdvancesFromTheNext) {
    RefPtr<Action> inner;
    node->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([&] {
                                          inner = node->runAction(MoveBy::create(1.0, {30, 0}));
                                      })}));
    frames(3);
    ASSERT_TRUE(inner);
    EXPECT_EQ(TestAccess::startFrame(*inner), 3);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0)) << "not advanced in the frame it was run in";
    frames(1);
    EXPECT_NEAR(node->getPosition().x, 1, 1e-3);
}

TEST_F(SequenceTiming, CallbackThatRemovesItsNodeIsSafe) {
    int after = 0;
    node->runAction(
        Sequence::create({CallFunc::create([&] { node->removeFromParent(); }), CallFunc::create([&] { ++after; })}));
    frames(3);  // the node is freed mid-update; nothing may touch it afterwards
    EXPECT_EQ(after, 0);
}

struct EaseCase {
    const char* name;
    double (*fn)(double);
    double at0, atHalf, at1;
};

TEST(Eases, ValuesAtStartMiddleAndEnd) {
    const EaseCase cases[] = {
        {"bounceInOut", ease::bounceInOut, 0, 0.5, 1}, {"exponentialInOut", ease::exponentialInOut, 0, 0.5, 1},
        {"backIn", ease::backIn, 0, -0.0876975, 1},    {"backOut", ease::backOut, 0, 1.0876975, 1},
        {"sineInOut", ease::sineInOut, 0, 0.5, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.fn(0), c.at0, 1e-6) << c.name;
        EXPECT_NEAR(c.fn(0.5), c.atHalf, 1e-6) << c.name;
        EXPECT_NEAR(c.fn(1), c.at1, 1e-6) << c.name;
    }
}

TEST_F(SequenceTiming, EasedSequenceLandsOnItsTargets) {
    node->runAction(EaseBounceInOut(Sequence::create(
        {DelayTime::create(0.5), ScaleTo::create(0.5, 1.2f), DelayTime::create(0.5), ScaleTo::create(0.5, 0.8f)})));
    seconds(1.0);
    EXPECT_NEAR(node->getScaleX(), 1.2f, 0.02f);  // halfway through the bounce: the first scale is done
    seconds(1.0);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.8f);
}

}  // namespace
