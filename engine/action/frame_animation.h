#pragma once
// Frame-by-frame animation: a sprite shows a list of image files in turn.
#include <string>
#include <vector>

#include "engine/action/action.h"

namespace engine {

// The frames and their timing (shared by the actions that play it).
class Animation : public Ref {
public:
    // An empty animation: delay per frame in seconds, loops inside one run.
    static Animation* create(float delayPerFrame, unsigned loops = 1);
    // Appends a frame: an image file found through the search paths.
    void addSpriteFrameWithFile(const std::string& file);
    const std::vector<std::string>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    double getDuration() const { return static_cast<double>(delay_) * frames_.size() * loops_; }

private:
    std::vector<std::string> frames_;
    float delay_ = 0.1f;
    unsigned loops_ = 1;
};

// Plays an Animation on a Sprite target: frame i shows during [i*delay, (i+1)*delay).
class Animate : public FiniteTimeAction {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    Animation* getAnimation() const { return animation_.get(); }

private:
    explicit Animate(Animation* a) : FiniteTimeAction(a->getDuration()), animation_(a) {}
    RefPtr<Animation> animation_;
    int shown_ = -1;
};

}  // namespace engine
