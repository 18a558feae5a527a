#include "common/Sound.h"

#include "engine/audio/AudioEngine.h"
#include "engine/storage/SettingsStore.h"

void applySoundSetting(engine::SettingsStore& settings, engine::AudioEngine& audio) {
    if (!settings.hasKey(kSoundSetting)) settings.setBoolForKey(kSoundSetting, true);
    if (!settings.getBoolForKey(kSoundSetting, true)) {
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
        return;
    }
    audio.setEffectsVolume(kEffectsVolume);
    audio.setBackgroundMusicVolume(kMusicVolume);
}
