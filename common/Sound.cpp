/*
 * Derives both volumes from the stored switches. Muting sets a volume to 0 and leaves the switches
 * as they are, so turning the master back on restores each one's own choice.
 */
#include "common/Sound.h"

#include "engine/audio/AudioEngine.h"
#include "engine/storage/SettingsStore.h"

void applySoundSetting(engine::SettingsStore& settings, engine::AudioEngine& audio) {
    if (!settings.hasKey(kSoundSetting)) settings.setBoolForKey(kSoundSetting, true);
    applyVolumes(settings, audio);
}

void applyVolumes(engine::SettingsStore& settings, engine::AudioEngine& audio) {
    const bool master = settings.getBoolForKey(kSoundSetting, true);
    const bool effects = master && settings.getBoolForKey(kEffectsSetting, true);
    const bool music = master && settings.getBoolForKey(kMusicSetting, true);
    audio.setEffectsVolume(effects ? kEffectsVolume : 0.0f);
    audio.setBackgroundMusicVolume(music ? kMusicVolume : 0.0f);
}
