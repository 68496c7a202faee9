#pragma once
// Animations: the toolbox every screen inherits: canned looping motions, eye
// tracking, frame animation from numbered files, a child-rectangle helper, the
// global touch lock, and the one way the game changes scenes.
#include <string>

#include "game/ads/load_banner.h"

namespace engine {
class Sprite;
}

class Animations : public loadBanner {
public:
    // Building any screen releases the touch lock ("touchState" = true).
    Animations();

    void enableSceneTouch();
    void disableSceneTouch();
    // Reads "touchState" (default true).
    bool isSceneTouchEnable();

    // Sets the sprite's image to the file.
    void changeTexture(engine::Sprite* sprite, const std::string& file);
    // Forever, under a bounce-in-out ease over the whole cycle: delay t, scale to
    // scaleA over t, delay t, scale to scaleB over t.
    void scaleUpDown(engine::Node* node, float t, float scaleA, float scaleB);
    // Forever: move by (dx, dy) over t, then back over t.
    void shakeNode(engine::Node* node, float dx, float dy, float t);
    // As shakeNode, with an exponential-in-out ease over each two-move cycle.
    void shakeNodeEase(engine::Node* node, float dx, float dy, float t);
    // Stops all of node's actions, tints it white at once and sets scale 1.
    void reSetNode(engine::Node* node);
    // The child's bounding box with its origin moved by the parent's
    // node-to-parent transform (size untransformed).
    engine::Rect getChildRect(engine::Node* parent, engine::Node* child);
    // Quadrant of q around p: 1 right-above, 2 left-above, 3 left-below,
    // 4 right-below, 0 on either axis through p.
    int getQuardent(engine::Vec2 p, engine::Vec2 q);
    // Turns a pupil towards target, proportionally to where target lies between
    // the eye and the screen edge, with the given reach from its rest position.
    void iMover(float reach, engine::Node* eye, engine::Vec2 rest, engine::Vec2 target);
    // Frame animation of prefix + i + ".png": i = 1 .. count-1, or count-1 .. 0
    // when reversed; frameDelay seconds a frame, repeated loops times (negative: endless).
    void playAnimation(engine::Node* node, int count, const std::string& prefix, float frameDelay, int loops,
                       bool reverse);
    // Replaces the running scene through a 0.5 s fade (black).
    void runScene(engine::Scene* scene);
    // The same change for code that has no screen to call runScene on.
    static void changeScene(engine::Scene* scene);
    // The same 0.5 s fade; no interstitial is inserted here.
    void runWithInterScene(engine::Scene* scene);
};
