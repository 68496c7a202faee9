#include "engine/core/ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

void releaseWeakBlock(WeakBlock* b) {
    assert(b->weakCount > 0);
    if (--b->weakCount == 0 && !b->object) delete b;
}

Ref::~Ref() {
    if (weak_) {
        weak_->object = nullptr;
        if (weak_->weakCount == 0) delete weak_;
    }
}

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

WeakBlock* Ref::weakBlock() {
    if (!weak_) {
        weak_ = new WeakBlock;
        weak_->object = this;
    }
    return weak_;
}

void AutoreleasePool::drain() {
    draining_.swap(objects_);
    for (Ref* r : draining_) r->release();
    draining_.clear();
}

bool AutoreleasePool::contains(const Ref* r) const {
    return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace engine
