#pragma once

#include <functional>

namespace engine {
class AudioEngine;
class Node;
class SettingsStore;
namespace ui {
class Button;
}
}  // namespace engine

// The three sound switches wherever a panel shows them (the main menu's settings, the pause
// panel): "sound_switch", the master, and under it "music_switch" and "effects_switch" in their
// rows "music_row" and "effects_row". Each shows switch_on.png or switch_off.png; the two under
// the master are dimmed and out of reach while it is off.
class SoundSwitches {
public:
    // Finds and wires the switches under `root`. `toggleMaster` flips the master switch (a scene
    // that shows it elsewhere too flips it its own way); by default it flips the stored setting.
    SoundSwitches(engine::Node* root, engine::SettingsStore& settings, engine::AudioEngine& audio,
                  std::function<void()> toggleMaster = {});

    // Shows the stored settings.
    void refresh();
    void flipMaster();
    void flipMusic();
    void flipEffects();

    engine::ui::Button* master() const { return master_; }
    engine::ui::Button* music() const { return music_; }
    engine::ui::Button* effects() const { return effects_; }

    static constexpr const char* kOnPicture = "switch_on.png";
    static constexpr const char* kOffPicture = "switch_off.png";

private:
    void flip(const char* key);

    engine::Node* root_;
    engine::SettingsStore& settings_;
    engine::AudioEngine& audio_;
    std::function<void()> toggleMaster_;
    engine::ui::Button* master_ = nullptr;
    engine::ui::Button* music_ = nullptr;
    engine::ui::Button* effects_ = nullptr;
};
