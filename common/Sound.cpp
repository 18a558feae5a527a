#include "common/Sound.h"

#include "engine/audio/AudioEngine.h"
#include "engine/storage/SettingsStore.h"

void applySoundSetting(engine::SettingsStore& settings, engine::AudioEngine& audio) {
    if (!settings.hasKey("sound")) settings.setBoolForKey("sound", true);
    if (!settings.getBoolForKey("sound", true)) {
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
        return;
    }
    audio.setEffectsVolume(kEffectsVolume);
    audio.setBackgroundMusicVolume(kMusicVolume);
}
