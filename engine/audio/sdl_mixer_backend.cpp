#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/main_queue.h"

namespace engine {

namespace {
constexpr int kChannels = 32;

// ALSA's own error handler's shape (alsa/error.h), without its header.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints every step of a failed device search on standard error ("ALSA
// lib confmisc.c:855:(parse_card) cannot find card '0'", eight lines on a
// machine without a sound card) before SDL gives up; the one warning below
// says it in a line. SDL loads the library itself; loading it first, and
// keeping it, lets its handler be set before SDL opens anything.
void quietAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return false;
        using SetHandler = int (*)(AlsaErrorHandler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&quietAlsaError);
        return true;
    }();
    (void)done;
}

// SDL2_mixer's loaders share state (the decoders it opens on first use): one
// load at a time, whichever thread it is on.
std::mutex& loaderMutex() {
    static std::mutex m;
    return m;
}

Mix_Chunk* loadChunk(const std::string& path) {
    std::lock_guard<std::mutex> lock(loaderMutex());
    return Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
}

// Whether a decoded effect at path is one of these names (found below a pack folder, or given whole).
bool isOneOf(const std::string& path, const std::set<std::string>& names) {
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (names.count(path.substr(slash + 1))) return true;
    return names.count(path) > 0;
}
}  // namespace

// Effects decoded ahead, shared with the workers under its mutex.
struct SdlMixerBackend::Ahead {
    std::mutex mutex;
    std::condition_variable finished;  // a decode in flight has ended
    std::deque<std::string> pending;   // names, likeliest first
    Files::Lookup lookup;
    std::set<std::string> resident;                        // paths the main thread holds decoded
    std::set<std::string> inFlight;                        // paths being decoded
    std::set<std::string> refused;                         // paths that would not decode: the play reports them
    std::vector<std::pair<std::string, Mix_Chunk*>> done;  // decoded, for the main thread to take
    SdlMixerBackend* owner = nullptr;                      // main thread only; null once the backend is gone
    bool closed = false;                                   // the backend is going: no decode may start
};

SdlMixerBackend::SdlMixerBackend()
    : ahead_(std::make_shared<Ahead>()), work_([weak = std::weak_ptr<Ahead>(ahead_)] {
          const std::shared_ptr<Ahead> ahead = weak.lock();
          return ahead && decodeOne(ahead);
      }) {
    ahead_->owner = this;
}

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open() {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("no sound: the audio system could not be started (%s)", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        logWarning("no sound: no audio output could be opened (%s)", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend);
}

SdlMixerBackend::~SdlMixerBackend() {
    // No decode may run once the device is closed: the list is dropped and those in flight finish first.
    {
        std::unique_lock<std::mutex> lock(ahead_->mutex);
        ahead_->owner = nullptr;
        ahead_->closed = true;
        ahead_->pending.clear();
        ahead_->finished.wait(lock, [this] { return ahead_->inFlight.empty(); });
        for (auto& [path, c] : ahead_->done) Mix_FreeChunk(c);
        ahead_->done.clear();
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerBackend::failedOnce(const std::string& path, const char* what) {
    if (failed_.insert(path).second) logWarning("cannot decode %s %s: %s", what, path.c_str(), Mix_GetError());
    return false;
}

bool SdlMixerBackend::playMusic(const std::string& path, bool loop) {
    if (failed_.count(path)) return false;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    // By content, not by the name: the pack's ".mp3" files may hold any format SDL2_mixer reads.
    music_ = Mix_LoadMUS_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!music_) return failedOnce(path, "music");
    return Mix_PlayMusic(music_, loop ? -1 : 1) == 0;
}

void SdlMixerBackend::stopMusic() { Mix_HaltMusic(); }

void SdlMixerBackend::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    applyMusicVolume();
}

void SdlMixerBackend::applyMusicVolume() {
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * hostGain_ * MIX_MAX_VOLUME)));
}

void SdlMixerBackend::setHostGain(float gain) {
    hostGain_ = std::clamp(gain, 0.0f, 1.0f);
    applyMusicVolume();
    // Every effect channel, playing or not, over the per-channel gains the game sets.
    Mix_MasterVolume(static_cast<int>(std::lround(hostGain_ * MIX_MAX_VOLUME)));
}

void SdlMixerBackend::keep(const std::string& path, Mix_Chunk* c) {
    chunks_[path] = c;
    std::lock_guard<std::mutex> lock(ahead_->mutex);
    ahead_->resident.insert(path);
}

void SdlMixerBackend::collectDecoded() {
    std::vector<std::pair<std::string, Mix_Chunk*>> done;
    {
        std::lock_guard<std::mutex> lock(ahead_->mutex);
        done.swap(ahead_->done);
    }
    for (auto& [path, c] : done) {
        if (chunks_.count(path)) {
            Mix_FreeChunk(c);
            continue;
        }
        ++decodes_.decoded;
        ++decodes_.decodedAhead;
        keep(path, c);
    }
}

Mix_Chunk* SdlMixerBackend::chunk(const std::string& path) {
    collectDecoded();
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    if (failed_.count(path)) return nullptr;
    {
        // Being decoded ahead: waiting for it costs less than decoding it again.
        std::unique_lock<std::mutex> lock(ahead_->mutex);
        if (ahead_->inFlight.count(path)) {
            ahead_->finished.wait(lock, [&] { return !ahead_->inFlight.count(path); });
            lock.unlock();
            collectDecoded();
            if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
        }
    }
    Mix_Chunk* c = loadChunk(path);
    if (!c) {
        failedOnce(path, "effect");
        return nullptr;
    }
    ++decodes_.decoded;
    ++decodes_.decodedWhenPlayed;
    keep(path, c);
    return c;
}

void SdlMixerBackend::prefetchEffects(const std::vector<std::string>& names, const Files::Lookup& lookup) {
    collectDecoded();
    // Let go of what is neither wanted nor playing.
    const std::set<std::string> wanted(names.begin(), names.end());
    std::set<Mix_Chunk*> playing;
    for (int channel = 0; channel < kChannels; ++channel)
        if (Mix_Playing(channel)) playing.insert(Mix_GetChunk(channel));
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (playing.count(it->second) || isOneOf(it->first, wanted)) {
            ++it;
            continue;
        }
        Mix_FreeChunk(it->second);
        {
            std::lock_guard<std::mutex> lock(ahead_->mutex);
            ahead_->resident.erase(it->first);
        }
        it = chunks_.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(ahead_->mutex);
        ahead_->pending.assign(names.begin(), names.end());
        ahead_->lookup = lookup;
        if (ahead_->pending.empty()) return;
    }
    work_.wake();
}

bool SdlMixerBackend::decodeOne(const std::shared_ptr<Ahead>& ahead) {
    std::string name;
    Files::Lookup lookup;
    {
        std::lock_guard<std::mutex> lock(ahead->mutex);
        if (ahead->pending.empty()) return false;
        name = std::move(ahead->pending.front());
        ahead->pending.pop_front();
        lookup = ahead->lookup;
    }
    const std::string path = lookup.fullPathFor(name);
    {
        std::lock_guard<std::mutex> lock(ahead->mutex);
        if (ahead->closed) return false;
        if (path.empty() || ahead->resident.count(path) || ahead->inFlight.count(path) || ahead->refused.count(path))
            return !ahead->pending.empty();
        ahead->inFlight.insert(path);
    }
    Mix_Chunk* c = loadChunk(path);
    // SDL keeps per-thread state (its error text) that it frees only for threads it made itself.
    SDL_TLSCleanup();
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(ahead->mutex);
        ahead->inFlight.erase(path);
        if (c)
            ahead->done.emplace_back(path, c);
        else
            ahead->refused.insert(path);
        more = !ahead->pending.empty();
    }
    ahead->finished.notify_all();
    // The main thread takes it at its next play or list, or now through the queue.
    MainThreadQueue::instance().post([weak = std::weak_ptr<Ahead>(ahead)] {
        if (const std::shared_ptr<Ahead> a = weak.lock(); a && a->owner) a->owner->collectDecoded();
    });
    return more;
}

bool SdlMixerBackend::playEffect(unsigned id, const std::string& path, bool loop, float, float pan, float gain) {
    Mix_Chunk* c = chunk(path);
    if (!c) return false;
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) return true;  // every channel busy: the effect is dropped, as a phone does
    channelIds_[channel] = id;
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    uint8_t right = static_cast<uint8_t>(std::lround((std::clamp(pan, -1.0f, 1.0f) + 1) * 127.5f));
    Mix_SetPanning(channel, static_cast<uint8_t>(255 - right), right);
    return true;
}

void SdlMixerBackend::stopEffect(unsigned id) {
    for (auto& [channel, playing] : channelIds_)
        if (playing == id) {
            Mix_HaltChannel(channel);
            playing = 0;
        }
}

void SdlMixerBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    channelIds_.clear();
}

}  // namespace engine
