#pragma once

#include <functional>

#include "scenes/MenuPanel.h"

namespace engine {
class SettingsStore;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

// The main menu's settings: the sound switch (the same master switch as the menu's sound button),
// and under it music and sound effects each on their own, and the credits.
class SettingsPanel : public MenuPanel {
public:
    // The master switch goes through the menu's own toggle, so the menu's buttons follow it.
    // The switches of `settings`; `toggleSound` flips the master switch (as the scene does).
    static SettingsPanel* create(engine::SettingsStore& settings, std::function<void()> toggleSound);
    bool initWithToggle(std::function<void()> toggleSound);
    const char* getTypeName() const override { return "SettingsPanel"; }

    static constexpr const char* kLayout = "SettingsPanel.csb";

    void soundSwitch(engine::Ref* sender, TouchEventType type);
    void musicSwitch(engine::Ref* sender, TouchEventType type);
    void effectsSwitch(engine::Ref* sender, TouchEventType type);
    void creditsButton(engine::Ref* sender, TouchEventType type);

    // Shows the stored settings: each switch's picture, and the two under the master dimmed and
    // out of reach while it is off.
    void refresh();

    engine::ui::Button* getSoundSwitch() const { return sound_; }
    engine::ui::Button* getMusicSwitch() const { return music_; }
    engine::ui::Button* getEffectsSwitch() const { return effects_; }

private:
    void flip(const char* key);

    explicit SettingsPanel(engine::SettingsStore& settings) : settings_(settings) {}

    engine::SettingsStore& settings_;
    std::function<void()> toggleSound_;
    engine::ui::Button* sound_ = nullptr;
    engine::ui::Button* music_ = nullptr;
    engine::ui::Button* effects_ = nullptr;
};
