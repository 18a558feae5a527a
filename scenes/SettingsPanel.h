#pragma once

#include <functional>
#include <memory>

#include "common/SoundSwitches.h"
#include "scenes/MenuPanel.h"

namespace engine {
class SettingsStore;
namespace ui {
class Button;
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

    void creditsButton(engine::Ref* sender, TouchEventType type);

    // Shows the stored settings: each switch's picture, and the two under the master dimmed and
    // out of reach while it is off.
    void refresh();

    engine::ui::Button* getSoundSwitch() const { return switches_ ? switches_->master() : nullptr; }
    engine::ui::Button* getMusicSwitch() const { return switches_ ? switches_->music() : nullptr; }
    engine::ui::Button* getEffectsSwitch() const { return switches_ ? switches_->effects() : nullptr; }

private:
    explicit SettingsPanel(engine::SettingsStore& settings) : settings_(settings) {}

    engine::SettingsStore& settings_;
    std::unique_ptr<SoundSwitches> switches_;
};
