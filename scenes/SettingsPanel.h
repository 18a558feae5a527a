#pragma once

#include <functional>

#include "scenes/MenuPanel.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

// The main menu's settings: the sound switch (the same master switch as the menu's sound button),
// and under it music and sound effects each on their own, and the credits.
class SettingsPanel : public MenuPanel {
public:
    // The master switch goes through the menu's own toggle, so the menu's buttons follow it.
    static SettingsPanel* create(std::function<void()> toggleSound);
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

    std::function<void()> toggleSound_;
    engine::ui::Button* sound_ = nullptr;
    engine::ui::Button* music_ = nullptr;
    engine::ui::Button* effects_ = nullptr;
};
