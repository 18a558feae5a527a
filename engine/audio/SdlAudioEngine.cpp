#include "engine/audio/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

SdlAudioEngine::SdlAudioEngine() : channelIds_(kChannels, 0), channelGains_(kChannels, 1.0f) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device (%s); the game runs silent", SDL_GetError());
        return;
    }
    subsystemStarted_ = true;
    // Missing decoders are not fatal: WAV always works, and a file we cannot decode is logged.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: no audio device (%s); the game runs silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
        return;
    }
    Mix_AllocateChannels(kChannels);
    silent_ = false;
    Mix_VolumeMusic(MIX_MAX_VOLUME);
}

SdlAudioEngine::~SdlAudioEngine() {
    if (!silent_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, m] : music_) Mix_FreeMusic(m);
        for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioEngine::pathFor(const std::string& name) {
    std::string path = resolveSoundPath(name);
    // Once per name: a missing shot sound must not flood the log at every arrow.
    if (path.empty() && reportedMissing_.insert(name).second)
        log("audio: no sound file for %s", name.c_str());
    return path;
}

Mix_Music* SdlAudioEngine::musicFor(const std::string& path) {
    auto it = music_.find(path);
    if (it != music_.end()) return it->second;
    if (undecodable_.count(path)) return nullptr;
    // The mixer streams music from the file while it plays, and closes it with the music.
    SDL_RWops* file = FileUtils::getInstance().openFullPath(path);
    Mix_Music* m = file ? Mix_LoadMUS_RW(file, 1) : nullptr;
    if (!m) {
        undecodable_.insert(path);
        log("audio: cannot decode %s (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    music_[path] = m;
    return m;
}

Mix_Chunk* SdlAudioEngine::chunkFor(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    if (undecodable_.count(path)) return nullptr;
    // We close the file ourselves: the mixer leaks it when decoding fails.
    SDL_RWops* file = FileUtils::getInstance().openFullPath(path);
    Mix_Chunk* c = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file) SDL_RWclose(file);
    if (!c) {
        undecodable_.insert(path);
        log("audio: cannot decode %s (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[path] = c;
    return c;
}

void SdlAudioEngine::preloadBackgroundMusic(const std::string& name) {
    if (silent_) return;
    std::string path = pathFor(name);
    if (!path.empty()) musicFor(path);
}

void SdlAudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    if (silent_) return;
    std::string path = pathFor(name);
    if (path.empty()) return;
    Mix_Music* m = musicFor(path);
    if (!m) return;
    current_ = m;
    currentPath_ = path;
    if (Mix_PlayMusic(m, loop ? -1 : 0) != 0) log("audio: cannot play %s (%s)", path.c_str(), Mix_GetError());
}

void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (silent_) return;
    Mix_HaltMusic();
    if (releaseData && current_) {
        Mix_FreeMusic(current_);
        music_.erase(currentPath_);
        current_ = nullptr;
        currentPath_.clear();
    }
}

void SdlAudioEngine::pauseBackgroundMusic() {
    if (!silent_) Mix_PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
    if (!silent_) Mix_ResumeMusic();
}

bool SdlAudioEngine::isBackgroundMusicPlaying() {
    return !silent_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    if (!silent_) Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

void SdlAudioEngine::preloadEffect(const std::string& name) {
    if (silent_) return;
    std::string path = pathFor(name);
    if (!path.empty()) chunkFor(path);
}

void SdlAudioEngine::applyChannelVolume(int channel) {
    float v = clampVolume(effectsVolume_ * channelGains_[static_cast<std::size_t>(channel)]);
    Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

unsigned SdlAudioEngine::playEffect(const std::string& name, bool loop, float /*pitch*/, float pan,
                                    float gain) {
    if (silent_) return 0;
    Mix_Chunk* chunk = nullptr;
    if (auto known = chunksByName_.find(name); known != chunksByName_.end()) {
        chunk = known->second;
    } else {
        std::string path = pathFor(name);
        if (path.empty()) return 0;
        chunk = chunkFor(path);
        if (!chunk) return 0;
        chunksByName_[name] = chunk;
    }
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;  // every channel busy: this effect is dropped

    auto slot = static_cast<std::size_t>(channel);
    channelGains_[slot] = std::isnan(gain) ? 0.0f : std::max(0.0f, gain);
    applyChannelVolume(channel);
    float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);

    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 stays "nothing played"
    channelIds_[slot] = id;
    return id;
}

void SdlAudioEngine::stopEffect(unsigned id) {
    if (silent_ || id == 0) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        // A channel reused by a later effect keeps playing: only the id's own sound stops.
        if (channelIds_[static_cast<std::size_t>(ch)] == id && Mix_Playing(ch)) Mix_HaltChannel(ch);
    }
}

void SdlAudioEngine::pauseAllEffects() {
    if (!silent_) Mix_Pause(-1);
}

void SdlAudioEngine::resumeAllEffects() {
    if (!silent_) Mix_Resume(-1);
}

void SdlAudioEngine::stopAllEffects() {
    if (!silent_) Mix_HaltChannel(-1);
}

void SdlAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    if (silent_) return;
    for (int ch = 0; ch < kChannels; ++ch) applyChannelVolume(ch);
}

}  // namespace engine
