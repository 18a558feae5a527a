#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

// Plays nothing and remembers every call, for tests: which name was asked for, which file it
// resolved to, loop, pan, gain and the volumes. It also keeps the state a real engine would report
// (music playing or paused, volumes), so code that reads state back sees the truth.
class RecordingAudioEngine : public AudioEngine {
public:
    struct Call {
        std::string operation;  // the method's name, "playEffect", "setEffectsVolume", ...
        std::string name;       // the sound name as the game gave it
        std::string resolved;   // what resolveSoundPath() made of it; empty when missing
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        float volume = 0.0f;  // for the volume setters, after clamping
        bool releaseData = false;
        unsigned id = 0;  // effect id handed out or stopped
    };

    void preloadBackgroundMusic(const std::string& name) override;
    void playBackgroundMusic(const std::string& name, bool loop = false) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override { return musicPlaying_ && !musicPaused_; }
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

    // The latest calls, at most kKeptCalls of them (the oldest half goes when it is full).
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(const std::string& operation) const;
    // Every call of that operation since the start or the last clear(), kept or not.
    int count(const std::string& operation) const;
    void clear() {
        calls_.clear();
        counts_.clear();
    }
    static constexpr std::size_t kKeptCalls = 4096;
    void setRecording(bool on) { recording_ = on; }

    const std::string& currentMusic() const { return musicName_; }
    bool effectsPaused() const { return effectsPaused_; }
    // Looping effects still running (one-shot effects end at once here).
    const std::set<unsigned>& loopingEffects() const { return looping_; }

private:
    void record(Call call);

    std::vector<Call> calls_;
    std::map<std::string, int> counts_;
    bool recording_ = true;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    std::string musicName_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool effectsPaused_ = false;
    unsigned nextId_ = 1;
    std::set<unsigned> looping_;
};

}  // namespace engine
