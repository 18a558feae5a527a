#pragma once

#include <functional>
#include <memory>
#include <vector>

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

    // The options for players who need them: each press steps the larger text (off, 125 %, 150 %)
    // or the assist mode's enemy pace (off, 90 %, 75 %, 50 %), or flips a switch; each is kept in
    // the save at once and the text size takes effect at once.
    void stepTextSize();
    void stepAssist();
    void flipOption(const char* key);
    // What the option buttons and switches show, from the save.
    void showOptions();

    // Shows the stored settings: each switch's picture, and the two under the master dimmed and
    // out of reach while it is off.
    void refresh();

    engine::ui::Button* getSoundSwitch() const { return switches_ ? switches_->master() : nullptr; }
    engine::ui::Button* getMusicSwitch() const { return switches_ ? switches_->music() : nullptr; }
    engine::ui::Button* getEffectsSwitch() const { return switches_ ? switches_->effects() : nullptr; }
    engine::ui::Button* getTextSizeButton() const { return textSize_; }
    engine::ui::Button* getAssistButton() const { return assist_; }

private:
    explicit SettingsPanel(engine::SettingsStore& settings) : settings_(settings) {}

    engine::SettingsStore& settings_;
    std::unique_ptr<SoundSwitches> switches_;
    engine::ui::Button* textSize_ = nullptr;
    engine::ui::Button* assist_ = nullptr;
    struct OptionSwitch {
        const char* key;
        engine::ui::Button* button;
    };
    std::vector<OptionSwitch> optionSwitches_;
};
