#pragma once
// Intrusive reference counting, an autorelease pool drained once a frame,
// and weak references that notice when their object is destroyed.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref;

// Shared between an object and its weak references; outlives the object.
// Deleted by whichever goes last: the object (no weak references left) or the
// last weak reference (object already destroyed).
struct WeakBlock {
    Ref* object = nullptr;  // null once the object is destroyed
    int32_t weakCount = 0;
};

// Drops one weak reference from b, deleting it when nothing uses it any more.
// Out of line on purpose: inlined, the compiler sees a delete followed by other
// copies' uses of the same block and cannot know the count keeps it alive.
void releaseWeakBlock(WeakBlock* b);

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Adds one owner.
    void retain() { ++refCount_; }
    // Drops one owner; deletes the object when none is left.
    void release();
    // Hands one owner to the current autorelease pool (released at the end of the frame).
    Ref* autorelease();
    int32_t referenceCount() const { return refCount_; }

    // The weak block of this object, created on first use.
    WeakBlock* weakBlock();

private:
    int32_t refCount_ = 1;
    WeakBlock* weak_ = nullptr;
};

// Owning pointer: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}  // NOLINT
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    // Takes over an owner the caller already holds (no retain).
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// Non-owning pointer that reads null once its object is destroyed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) {
        if (p) attach(static_cast<Ref*>(p)->weakBlock());
    }  // NOLINT
    WeakRef(const WeakRef& o) { attach(o.block_); }
    WeakRef& operator=(const WeakRef& o) {
        if (this != &o) {
            detach();
            attach(o.block_);
        }
        return *this;
    }
    ~WeakRef() { detach(); }
    // The object, or null if it has been destroyed.
    T* get() const { return block_ && block_->object ? static_cast<T*>(block_->object) : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    void attach(WeakBlock* b) {
        block_ = b;
        if (b) ++b->weakCount;
    }
    void detach() {
        if (block_) releaseWeakBlock(block_);
        block_ = nullptr;
    }
    WeakBlock* block_ = nullptr;
};

// The one way to hand out a callback that may run after the object it calls
// is gone (an answer from the network or the Java side, a capture's
// completion, a chain row on another node): the callback holds the object
// weakly and calls fn(object, args...) only while the object exists and, for
// a node, while its screen has not started to leave (Node::isFrozen); then it
// does nothing. A callback its own object owns and runs (its listener, an
// action it runs on itself) may capture `this` instead: it cannot outlive it.
template <class T, class F>
auto whileAlive(T* object, F fn) {
    return [ref = WeakRef<T>(object), fn = std::move(fn)](auto&&... args) {
        T* alive = ref.get();
        if (!alive) return;
        if constexpr (requires { alive->isFrozen(); })
            if (alive->isFrozen()) return;
        fn(alive, std::forward<decltype(args)>(args)...);
    };
}

// Objects autoreleased during a frame; the stage drains it at the frame's end.
class AutoreleasePool {
public:
    // The current engine context's (engine/context.h).
    static AutoreleasePool& instance();
    void add(Ref* r) { objects_.push_back(r); }
    // Releases every pooled object once (objects added while draining are kept for the next drain).
    void drain();
    size_t size() const { return objects_.size(); }
    bool contains(const Ref* r) const;

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

// Builds T with args, runs init(), and returns it autoreleased, or null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* p = new T();
    if (!p->init(std::forward<Args>(args)...)) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

}  // namespace engine
