#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// The audio engine on SDL_mixer. When no audio device opens (no sound card, a driver that is not
// there) it says so in one log line and carries on silent: every call still works, nothing plays.
// Only one may exist at a time, since the mixer is process-wide.
class SdlAudioEngine : public AudioEngine {
public:
    SdlAudioEngine();
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    bool isSilent() const { return silent_; }

    void preloadBackgroundMusic(const std::string& name) override;
    void playBackgroundMusic(const std::string& name, bool loop = false) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    float getBackgroundMusicVolume() override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;

    void preloadEffect(const std::string& name) override;
    unsigned playEffect(const std::string& name, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    float getEffectsVolume() override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;

    static constexpr int kChannels = 32;

private:
    // The file for a name, or empty after one log line per missing name.
    std::string pathFor(const std::string& name);
    Mix_Music* musicFor(const std::string& path);
    Mix_Chunk* chunkFor(const std::string& path);
    void applyChannelVolume(int channel);

    bool silent_ = true;
    bool subsystemStarted_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;

    std::map<std::string, Mix_Music*> music_;   // by resolved path
    std::map<std::string, Mix_Chunk*> chunks_;  // by resolved path
    // By the name the game plays it under: an effect played again (an arrow at every shot) is
    // found without looking for its file or building a path.
    std::map<std::string, Mix_Chunk*, std::less<>> chunksByName_;
    Mix_Music* current_ = nullptr;
    std::string currentPath_;

    unsigned nextId_ = 1;
    std::vector<unsigned> channelIds_;  // effect id last started on each channel
    std::vector<float> channelGains_;
    std::set<std::string> reportedMissing_;  // names with no file, logged once
    std::set<std::string> undecodable_;      // files the mixer refused, logged once, never retried
};

}  // namespace engine
