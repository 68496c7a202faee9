#include "engine/audio/audio_engine.h"

#include "engine/core/asked_names.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/storage/files.h"

namespace engine {

AudioEngine::AudioEngine() : backend_(std::make_unique<SilentAudioBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) backend_->stopAllEffects(), backend_->stopMusic();
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    backend_->setMusicVolume(musicVolume_);
    // A backend installed while a screen plays (the window's, after the launch) decodes its list too.
    if (!prefetched_.empty()) backend_->prefetchEffects(prefetched_, Files::instance().lookup());
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    asked::note(AskedKind::Sound, file);
    std::string path = Files::instance().fullPathFor(file);
    if (path.empty()) {
        reportMissing("file", file);
        return;
    }
    if (!backend_->playMusic(path, loop)) {
        log("music %s cannot be played", file.c_str());
        return;
    }
    musicPlaying_ = true;
    musicFile_ = file;
    trace::emit("music", {{"file", file}, {"loop", loop}});
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
    musicPlaying_ = false;
    trace::emit("music_stop");
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    if (volume < 0) volume = 0;
    if (volume > 1) volume = 1;
    musicVolume_ = volume;
    backend_->setMusicVolume(volume);
    trace::emit("music_volume", {{"value", static_cast<double>(volume)}});
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    asked::note(AskedKind::Sound, file);
    std::string path = Files::instance().fullPathFor(file);
    if (path.empty()) {
        reportMissing("file", file);
        return 0;
    }
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    if (!backend_->playEffect(id, path, loop, pitch, pan, gain)) {
        log("effect %s cannot be played", file.c_str());
        return 0;
    }
    trace::emit("effect", {{"file", file}, {"loop", loop}, {"id", id}});
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    if (id == 0) return;
    backend_->stopEffect(id);
    trace::emit("effect_stop", {{"id", id}});
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
    trace::emit("effects_stop");
}

void AudioEngine::prefetch(const std::vector<std::string>& names) {
    prefetched_ = names;
    backend_->prefetchEffects(names, Files::instance().lookup());
}

void AudioEngine::reset() {
    backend_->stopAllEffects();
    backend_->stopMusic();
    musicVolume_ = 1.0f;
    musicPlaying_ = false;
    musicFile_.clear();
    prefetched_.clear();
    nextId_ = 1;
}

}  // namespace engine
