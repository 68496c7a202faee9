// A rub on its own: every kind a scene uses (up to 240 then 255 with the count
// restarting off the face, two legs both needed, down below 136 and below 21,
// an old layer fading out), counted in move events whatever their length.
#include "game/scenes/rub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "game/scenes/held_tool.h"

using engine::Node;
using engine::RefPtr;

namespace {

// The scene as a rub sees it: which boxes the tool overlaps now, and the sounds.
class FakeScene : public RubHost {
public:
    bool overlapsBox(const Node* a, const Node* b) const override { return over.count(b) > 0; }
    void playRubSound(const char* file) override { log.push_back(file); }
    void stopRubSounds() override { log.push_back("stop"); }
    std::set<const Node*> over;
    std::vector<std::string> log;
    int sounds(const std::string& file) const {
        int n = 0;
        for (const auto& l : log) n += l == file;
        return n;
    }
};

class RubTest : public ::testing::Test {
protected:
    Node* layer(int opacity) {
        nodes.push_back(RefPtr<Node>::adopt(new Node()));
        nodes.back()->setOpacity(static_cast<uint8_t>(opacity));
        return nodes.back().get();
    }
    Rub make(RubRow row) {
        row.tool = &tool;
        row.completed = [this] { ++completions; };
        Rub rub(scene, row);
        return rub;
    }
    // Arms the rub and has the finger hold the tool.
    void hold(Rub& rub) {
        rub.arm();
        tool.grab(0);
    }
    void moves(Rub& rub, int n) {
        for (int i = 0; i < n; ++i) rub.step();
    }

    std::vector<RefPtr<Node>> nodes;
    RefPtr<Node> toolNode = RefPtr<Node>::adopt(new Node());
    HeldTool tool{HeldToolRow{.node = toolNode.get()}};
    FakeScene scene;
    int completions = 0;
};

TEST_F(RubTest, UpCompletesOnTheFirstMoveAtTwoHundredFortyAndSetsFullOpacity) {
    Node* face = layer(0);
    Node* foam = layer(200);
    Rub rub = make({.layers = {{foam, face}}, .sound = "rub.mp3", .soundEvery = 40});
    hold(rub);
    EXPECT_TRUE(tool.isReady());
    scene.over = {face};
    moves(rub, 40);
    EXPECT_EQ(foam->getOpacity(), 240);
    EXPECT_EQ(completions, 0) << "240 is reached by the 40th move, the next one completes";
    EXPECT_EQ(scene.sounds("rub.mp3"), 1) << "the 40th counted move sounds";
    rub.step();
    EXPECT_EQ(foam->getOpacity(), 255);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scene.log.back(), "stop");
    EXPECT_FALSE(tool.isReady());
    EXPECT_FALSE(tool.isHeld());
    EXPECT_FALSE(rub.isArmed());
    moves(rub, 5);
    EXPECT_EQ(completions, 1) << "once";
}

TEST_F(RubTest, OffTheTargetSilencesAndRestartsTheCountButKeepsTheOpacity) {
    Node* face = layer(0);
    Node* foam = layer(100);
    Rub rub = make(
        {.layers = {{foam, face}}, .sound = "rub.mp3", .soundEvery = 40, .offTarget = OffTarget::silenceAndRecount});
    hold(rub);
    scene.over = {face};
    moves(rub, 39);
    scene.over = {};
    rub.step();
    EXPECT_EQ(scene.log.back(), "stop");
    EXPECT_EQ(rub.count(), 0);
    EXPECT_EQ(foam->getOpacity(), 139) << "the opacity reached stays";
    scene.over = {face};
    moves(rub, 39);
    EXPECT_EQ(scene.sounds("rub.mp3"), 0) << "the count started again at the return";
    rub.step();
    EXPECT_EQ(scene.sounds("rub.mp3"), 1);
}

TEST_F(RubTest, TwoLegsMustBothBeCoveredAndTheCompletionRunsOnce) {
    Node* leg1 = layer(0);
    Node* leg2 = layer(0);
    Rub rub = make({.layers = {{leg1}, {leg2}},
                    .sound = "wax.mp3",
                    .soundEvery = 60,
                    .offTarget = OffTarget::silence,
                    .silenceWhenLayerDone = true});
    hold(rub);
    scene.over = {leg1};
    moves(rub, 300);
    EXPECT_EQ(leg1->getOpacity(), 255);
    EXPECT_TRUE(rub.isLayerDone(0));
    EXPECT_EQ(completions, 0) << "one leg alone does not end the step";
    EXPECT_EQ(rub.count(), 240) << "the wax count is never restarted";
    scene.over = {leg1, leg2};
    moves(rub, 240);
    EXPECT_EQ(completions, 0);
    rub.step();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(leg2->getOpacity(), 255);
    moves(rub, 3);
    EXPECT_EQ(completions, 1);
}

TEST_F(RubTest, SilencedOffEveryLegTheSoundOfTheLegRubbedIsNotCutByTheOther) {
    // With `silence` the leg not under the brush stops the sound the other leg
    // has just started, in the same move or the next: a brush on one leg is never heard.
    for (OffTarget offTarget : {OffTarget::silence, OffTarget::silenceOffAll}) {
        const bool heard = offTarget == OffTarget::silenceOffAll;
        Node* leg1 = layer(0);
        Node* leg2 = layer(0);
        Rub rub = make({.layers = {{leg1}, {leg2}}, .sound = "wax.mp3", .soundEvery = 60, .offTarget = offTarget});
        hold(rub);
        // Whether the sound of the 60th step on one leg is still playing a step later.
        auto lasts = [&] {
            scene.log.clear();
            moves(rub, 61);
            auto played = std::find(scene.log.begin(), scene.log.end(), "wax.mp3");
            return played != scene.log.end() && std::find(played, scene.log.end(), "stop") == scene.log.end();
        };
        scene.over = {leg1};
        EXPECT_EQ(lasts(), heard) << "leg 1, mode " << static_cast<int>(offTarget);
        scene.over = {leg2};
        moves(rub, 58);
        EXPECT_EQ(lasts(), heard) << "leg 2, mode " << static_cast<int>(offTarget);
        scene.over = {};
        rub.step();
        EXPECT_EQ(scene.log.back(), "stop") << "off both legs it goes quiet";
        EXPECT_EQ(rub.count(), 180) << "and the count goes on";
        EXPECT_EQ(leg1->getOpacity(), 61);
        EXPECT_EQ(leg2->getOpacity(), 119);
    }
}

TEST_F(RubTest, DownRubsStopBelowTheirThreshold) {
    struct Case {
        const char* what;
        int threshold, doneOpacity, start, moves, expectFirst;
    };
    const Case cases[] = {
        // Rinsing down below 136 leaves the opacity reached; below 21 clears it.
        {"below 136", 136, -1, 255, 121, 135},
        {"below 21", 21, 0, 255, 236, 0},
    };
    for (const Case& c : cases) {
        completions = 0;
        Node* hand1 = layer(c.start);
        Node* hand2 = layer(c.start);
        Rub rub = make({.layers = {{hand1}, {hand2}},
                        .direction = RubDirection::down,
                        .threshold = c.threshold,
                        .doneOpacity = c.doneOpacity,
                        .recountWhenLayerDone = true});
        hold(rub);
        scene.over = {hand1};
        moves(rub, c.moves);
        EXPECT_EQ(hand1->getOpacity(), c.expectFirst) << c.what;
        EXPECT_TRUE(rub.isLayerDone(0)) << c.what;
        EXPECT_EQ(hand2->getOpacity(), c.start) << c.what << ": not overlapped, untouched";
        scene.over = {hand2};
        moves(rub, c.moves);
        EXPECT_EQ(completions, 1) << c.what;
        EXPECT_EQ(hand2->getOpacity(), c.expectFirst) << c.what;
    }
}

TEST_F(RubTest, AnOldLayerFadesOutAsTheNewOneFadesIn) {
    Node* target = layer(0);
    Node* look = layer(0);
    Node* old = layer(255);
    Rub rub = make({.layers = {{look, target, old}}, .offTarget = OffTarget::silence});
    hold(rub);
    scene.over = {target};
    moves(rub, 240);
    EXPECT_EQ(look->getOpacity(), 240);
    EXPECT_EQ(old->getOpacity(), 15);
    rub.step();
    EXPECT_EQ(look->getOpacity(), 255);
    EXPECT_EQ(old->getOpacity(), 0);
    EXPECT_EQ(completions, 1);
}

TEST_F(RubTest, ArmingAgainStartsFromNothingDone) {
    Node* look = layer(250);
    Rub rub = make({.layers = {{look}}});
    hold(rub);
    scene.over = {look};
    rub.step();
    EXPECT_EQ(completions, 1);
    look->setOpacity(0);
    hold(rub);
    rub.step();
    EXPECT_EQ(look->getOpacity(), 1) << "a new look starts again from opacity 0";
    EXPECT_EQ(completions, 1);
}

}  // namespace
