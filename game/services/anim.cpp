#include "game/services/anim.h"

#include "engine/timeline/timeline.h"

void Anim::play(const std::string& animation) const {
    if (timeline_) timeline_->play(animation, false);
}

void Anim::loop(const std::string& animation) const {
    if (timeline_) timeline_->play(animation, true);
}

void Anim::pauseAt(int frame) const {
    if (timeline_) timeline_->gotoFrameAndPause(frame);
}

void Anim::speed(float s) const {
    if (timeline_) timeline_->setTimeSpeed(s);
}
