#pragma once

namespace engine {
class AudioEngine;
class SettingsStore;
}  // namespace engine

// The launch-time sound rule: the first launch (no "sound" stored yet) gets sound and stores it as
// on; after that the stored choice holds, also for a player who muted before their first battle.
void applySoundSetting(engine::SettingsStore& settings, engine::AudioEngine& audio);

// The setting that holds the player's choice, true for sound on.
constexpr const char* kSoundSetting = "sound";
// Music and sound effects each have a switch of their own under it, the master switch: each
// plays when the master and its own switch are on (both bool, default true).
constexpr const char* kMusicSetting = "music";
constexpr const char* kEffectsSetting = "effects";
// Sets both volumes from the three switches as they are stored.
void applyVolumes(engine::SettingsStore& settings, engine::AudioEngine& audio);

constexpr float kEffectsVolume = 0.7f;
constexpr float kMusicVolume = 0.5f;

// The menus' music, which the main menu and the level page play.
constexpr const char* kMenuMusic = "sound/deep_forest.aac";
