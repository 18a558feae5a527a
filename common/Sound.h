#pragma once

namespace engine {
class AudioEngine;
class SettingsStore;
}  // namespace engine

// The launch-time sound rule: a returning player who switched sound off keeps silence; anyone
// else (sound on, or a new player) gets sound, and the setting is written back as on.
void applySoundSetting(engine::SettingsStore& settings, engine::AudioEngine& audio, bool notNewUser);

// The setting that holds the player's choice, true for sound on.
constexpr const char* kSoundSetting = "sound";
constexpr float kEffectsVolume = 0.7f;
constexpr float kMusicVolume = 0.5f;
