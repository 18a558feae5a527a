#pragma once

#include <string>

namespace engine {

// Looping background music and short effects. The game names sounds as it always has
// ("sound/gamebg.aac"); resolveSoundPath() turns such a name into a file we can decode.
//
// getInstance() never answers null: until the app installs a real engine, a silent one stands in
// and keeps the volumes, so code that sets them at launch still reads them back.
class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Not owned; the caller keeps it alive while installed. Null goes back to the silent engine.
    static void setInstance(AudioEngine* engine);

    virtual ~AudioEngine() = default;

    virtual void preloadBackgroundMusic(const std::string& name) = 0;
    virtual void playBackgroundMusic(const std::string& name, bool loop = false) = 0;
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    // Volumes are 0..1; values outside are clamped.
    virtual float getBackgroundMusicVolume() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;

    virtual void preloadEffect(const std::string& name) = 0;
    // An id for stopEffect(); 0 when nothing plays (missing file, no device, no free channel).
    // pitch is accepted for the callers' sake; our mixer plays every effect at its own pitch.
    virtual unsigned playEffect(const std::string& name, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual float getEffectsVolume() = 0;
    virtual void setEffectsVolume(float volume) = 0;

    // The file a sound name stands for, through FileUtils' search paths: the same stem with .ogg,
    // then .wav, then .mp3, then the name as given (our mixer decodes no AAC). Empty when none.
    static std::string resolveSoundPath(const std::string& name);
    static float clampVolume(float volume);
};

}  // namespace engine
