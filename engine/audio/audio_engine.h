#pragma once
// The process-wide audio engine: one background track and any number of short
// effects, played by a backend (SDL2_mixer in the window, silent headless).
// Every call that really plays or stops something is recorded in the trace.
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/files.h"

namespace engine {

// What a backend that decodes effects whole has decoded (diagnostics, benchmarks).
struct EffectDecodes {
    size_t decoded = 0;            // effects decoded in all
    size_t decodedAhead = 0;       // of those, ahead, off the frame
    size_t decodedWhenPlayed = 0;  // of those, on the main thread when first played
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // path is a full path that exists. Returns false if the backend cannot decode it.
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    // Plays an effect under the engine's id; false if it cannot be decoded.
    virtual bool playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    // Called once a frame (for example to forget finished channels).
    virtual void update() {}
    // The effects (names as the game plays them, found with lookup) the coming
    // screens will play, likeliest first, replacing the list before: a backend
    // that decodes an effect whole before playing it decodes them ahead, off the
    // frame, and may let go of decoded effects not on the list and not playing.
    // Nothing is reported from there: a missing or bad file is reported when it
    // is played, as always. The default decodes nothing ahead.
    virtual void prefetchEffects(const std::vector<std::string>& names, const Files::Lookup& lookup) {}
    virtual EffectDecodes effectDecodes() const { return {}; }
};

// Plays nothing; what would be heard is the trace.
class SilentAudioBackend : public AudioBackend {
public:
    bool playMusic(const std::string&, bool) override { return true; }
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    bool playEffect(unsigned, const std::string&, bool, float, float, float) override { return true; }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
};

class AudioEngine {
public:
    // The current engine context's (engine/context.h).
    static AudioEngine& instance();
    // Installs the backend (the engine owns it). Default: silent.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Starts file (search paths apply) as the background track, replacing any other.
    void playBackgroundMusic(const std::string& file, bool loop);
    // Stops the background track.
    void stopBackgroundMusic();
    // 0.0 .. 1.0; the track keeps playing at volume 0.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    bool isBackgroundMusicPlaying() const { return musicPlaying_; }
    const std::string& getBackgroundMusicFile() const { return musicFile_; }

    // Plays an effect and returns its id (never 0); 0 if the file is missing or undecodable.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    // Stops one effect; unknown ids (and 0) are ignored.
    void stopEffect(unsigned id);
    void stopAllEffects();
    // The effects the coming screens will play, likeliest first (see AudioBackend::prefetchEffects).
    void prefetch(const std::vector<std::string>& names);

    // Back to the start state (tests).
    void reset();

private:
    friend class Context;
    AudioEngine();
    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1.0f;
    bool musicPlaying_ = false;
    std::string musicFile_;
    std::vector<std::string> prefetched_;  // the last list of effects to decode ahead
    unsigned nextId_ = 1;
};

}  // namespace engine
