#pragma once
// Anim: a scene file's timeline as the scene scripts use it. Non-owning: the
// node it runs on keeps it alive for the scene's life. Every call is harmless
// on an empty Anim (a missing file, already reported by the engine).
#include <string>

namespace engine {
class Timeline;
}

class Anim {
public:
    Anim() = default;
    explicit Anim(engine::Timeline* timeline) : timeline_(timeline) {}

    // Plays the named animation once.
    void play(const std::string& animation) const;
    // Plays the named animation looping.
    void loop(const std::string& animation) const;
    // Stops the timeline and shows frame n (the "stop X at frame n" of the scripts).
    void pauseAt(int frame) const;
    // Time speed (0.5 plays at half speed).
    void speed(float s) const;

    engine::Timeline* get() const { return timeline_; }
    explicit operator bool() const { return timeline_ != nullptr; }

private:
    engine::Timeline* timeline_ = nullptr;
};
