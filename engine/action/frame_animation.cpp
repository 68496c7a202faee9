#include "engine/action/frame_animation.h"

#include <algorithm>

#include "engine/core/asked_names.h"
#include "engine/scene/sprite.h"

namespace engine {

Animation* Animation::create(float delayPerFrame, unsigned loops) {
    auto* a = new Animation;
    a->delay_ = delayPerFrame < 0 ? 0 : delayPerFrame;
    a->loops_ = loops == 0 ? 1 : loops;
    a->autorelease();
    return a;
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
    // Every frame is named now, though a run may stop before it shows them all.
    asked::note(AskedKind::FramePicture, file);
    frames_.push_back(file);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate(animation);
    a->autorelease();
    return a;
}

void Animate::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    shown_ = -1;
    update(0);
}

void Animate::update(double t) {
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    const size_t total = frames.size() * animation_->getLoops();
    size_t index = std::min(total - 1, static_cast<size_t>(t * total));
    int frame = static_cast<int>(index % frames.size());
    if (frame != shown_) {
        shown_ = frame;
        sprite->setTexture(frames[static_cast<size_t>(frame)]);
    }
}

}  // namespace engine
