#include "common/Sound.h"

#include "engine/audio/AudioEngine.h"
#include "engine/storage/SettingsStore.h"

void applySoundSetting(engine::SettingsStore& settings, engine::AudioEngine& audio, bool notNewUser) {
    if (!settings.getBoolForKey(kSoundSetting, true) && notNewUser) {
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
        return;
    }
    settings.setBoolForKey(kSoundSetting, true);
    audio.setEffectsVolume(kEffectsVolume);
    audio.setBackgroundMusicVolume(kMusicVolume);
}
