#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
struct SDL_RWops;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct MixerLibrary;

// The audio engine on SDL_mixer. The device is opened on a worker thread, so the first frame never
// waits for it; what is played before it is open waits in a short queue and starts as soon as it
// is. When no audio device opens (no sound card, a driver that is not there) it says so in one log
// line and carries on silent: every call still works, nothing plays, and the failed open (which
// waits on SDL's hot-plug thread) has cost the game's thread nothing.
// Only one may exist at a time, since the mixer is process-wide.
class SdlAudioEngine : public AudioEngine {
public:
    // `beforeOpen` runs on the worker before it opens the device (tests hold the device back with it).
    explicit SdlAudioEngine(std::function<void()> beforeOpen = {});
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    // Waits for the worker to open the device or give up, then plays what waited for it.
    void waitForDevice();
    // Whether it ended up without a device (waits for the worker to know).
    bool isSilent();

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
    enum class Device { Opening, Open, Missing };
    struct QueuedEffect {
        unsigned id;
        std::string name;
        bool loop;
        float pan, gain;
    };

    void openDevice();  // on the worker
    // True once the device is open. The first call to see the worker done joins it and plays
    // the queue (or drops it, without a device).
    bool ready();
    bool opening() const { return !settled_ && device_.load() == Device::Opening; }
    void settle();
    void playQueued();
    bool startEffect(unsigned id, const std::string& name, bool loop, float pan, float gain);
    unsigned nextEffectId();

    // The file for a name, or empty after one log line per missing name.
    std::string pathFor(const std::string& name);
    Mix_Music* musicFor(const std::string& path);
    Mix_Chunk* chunkFor(const std::string& path);
    // Checks a sound file before the mixer sees it (soundProblem); a refused one is closed, logged
    // once and never tried again.
    bool mayDecode(const std::string& path, SDL_RWops*& file);
    void applyChannelVolume(int channel);

    std::function<void()> beforeOpen_;
    std::atomic<Device> device_{Device::Opening};
    const MixerLibrary* mix_ = nullptr;  // set before device_ turns Open
    std::thread worker_;
    bool settled_ = false;                                    // the worker is joined and the queue handled
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // lets the worker's nudge find us gone
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;

    // Asked for while the device was opening.
    std::vector<std::string> queuedMusicPreloads_;
    std::vector<std::string> queuedEffectPreloads_;
    std::optional<std::pair<std::string, bool>> queuedMusic_;  // name, loop
    bool queuedMusicPaused_ = false;
    std::vector<QueuedEffect> queuedEffects_;
    bool queuedEffectsPaused_ = false;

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
