#include "game/scenes/rub.h"

#include <algorithm>

#include "engine/scene/node.h"
#include "game/scenes/held_tool.h"

void Rub::arm() {
    std::fill(done_.begin(), done_.end(), false);
    count_ = 0;
    armed_ = true;
    if (row_.tool) row_.tool->setReady(true);
}

bool Rub::reached(int opacity) const {
    return row_.direction == RubDirection::up ? opacity >= row_.threshold : opacity < row_.threshold;
}

void Rub::step() {
    if (!armed_ || !row_.tool) return;
    bool onAny = false;
    for (size_t i = 0; i < row_.layers.size(); ++i) onAny = layerStep(i) || onAny;
    if (!onAny && row_.offTarget == OffTarget::silenceOffAll) host_.stopRubSounds();
    if (std::find(done_.begin(), done_.end(), false) != done_.end()) return;
    armed_ = false;
    host_.stopRubSounds();
    count_ = 0;
    row_.tool->finish();
    if (row_.completed) row_.completed();
}

bool Rub::layerStep(size_t i) {
    const RubLayer& l = row_.layers[i];
    if (!l.layer) return false;
    if (!host_.overlapsBox(row_.tool->node(), l.box ? l.box : l.layer)) {
        if (row_.offTarget == OffTarget::silence || row_.offTarget == OffTarget::silenceAndRecount)
            host_.stopRubSounds();
        if (row_.offTarget == OffTarget::silenceAndRecount) count_ = 0;
        if (row_.offTargetHook) row_.offTargetHook();
        return false;
    }
    if (row_.onTarget) row_.onTarget();
    const int opacity = l.layer->getOpacity();
    if (reached(opacity)) {
        if (row_.silenceWhenLayerDone) host_.stopRubSounds();
        if (row_.recountWhenLayerDone) count_ = 0;
        if (row_.doneOpacity >= 0) l.layer->setOpacity(static_cast<uint8_t>(std::min(row_.doneOpacity, 255)));
        if (l.fadesOut) l.fadesOut->setOpacity(0);
        done_[i] = true;
        return true;
    }
    ++count_;
    if (row_.sound && row_.soundEvery > 0 && count_ % row_.soundEvery == 0) host_.playRubSound(row_.sound);
    const int next = row_.direction == RubDirection::up ? opacity + 1 : opacity - 1;
    l.layer->setOpacity(static_cast<uint8_t>(std::clamp(next, 0, 255)));
    if (l.fadesOut && l.fadesOut->getOpacity() > 0) l.fadesOut->setOpacity(l.fadesOut->getOpacity() - 1);
    return true;
}
