#pragma once
// A simple particle emitter loaded from a particle file (JSON, see docs/scene-files.md).
// Particles use a generator of their own so that they never draw from the
// game's random sequence.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/node.h"

namespace engine {

class Texture;

class Particles : public Node {
public:
    // Loads the file (search paths apply); a missing or bad file is reported
    // and gives an emitter with default settings. The emitter starts active.
    static Particles* create(const std::string& file);
    Particles();
    ~Particles() override;
    const char* typeName() const override { return "Particles"; }

    // Starts emitting again from the beginning (clears live particles).
    void resetSystem();
    // Stops emitting; live particles fade out.
    void stopSystem();
    // Whether it is emitting.
    bool isActive() const { return active_; }
    // Seconds of emission after a reset; -1 is endless.
    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    const std::string& getFile() const { return file_; }
    size_t getParticleCount() const { return live_; }

    void update(float dt) override;
    void draw(DrawList& list, const AffineTransform& world, float alpha) override;
    void onEnter() override;

private:
    struct Particle {
        float x, y, vx, vy, age, life;
    };
    bool load(const std::string& file);
    float random01();

    std::string file_;
    float duration_ = 0.5f;
    float rate_ = 60;
    float life_ = 0.6f;
    float speed_ = 120;
    float angle_ = 90, angleVar_ = 180;
    float startSize_ = 12, endSize_ = 2;
    uint8_t startColor_[4] = {255, 220, 80, 255};
    uint8_t endColor_[4] = {255, 120, 40, 0};
    Texture* texture_ = nullptr;  // retained

    bool active_ = true;
    float elapsed_ = 0;
    float emitDebt_ = 0;
    std::vector<Particle> pool_;
    size_t live_ = 0;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace engine
