#include "game/scenes/held_tool.h"

#include "engine/action/basic_actions.h"
#include "engine/scene/sprite.h"

void HeldTool::grab(int finger) {
    finger_ = finger;
    if (!row_.node) return;
    // A flight home still running would pull it away from the finger.
    row_.node->stopAllActions();
    apply(row_.held);
}

void HeldTool::goHome(double seconds) const {
    apply(row_.rest);
    flyTo(row_.home, seconds);
}

void HeldTool::flyTo(engine::Vec2 to, double seconds) const {
    if (row_.node) row_.node->runAction(engine::MoveTo::create(seconds, to));
}

void HeldTool::apply(const ToolLook& look) const {
    if (!row_.node) return;
    if (look.anchor) row_.node->setAnchorPoint(*look.anchor);
    if (look.scale) row_.node->setScale(*look.scale);
    if (look.image)
        if (auto* sprite = dynamic_cast<engine::Sprite*>(row_.node)) sprite->setTexture(look.image);
}
