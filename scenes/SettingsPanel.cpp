/*
 * Builds the settings panel from its layout and ties the buttons to the settings store. A press on
 * an option first writes the new value to the store, then showOptions reads the store back and
 * redraws the labels and switch pictures, so the panel keeps no copy of the values. The sound
 * switches are left to a SoundSwitches object, which gets the same layout root and the caller's
 * toggle.
 */
#include "scenes/SettingsPanel.h"

#include <new>

#include "common/PlayerOptions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "scenes/DrelkoScene.h"

using namespace engine;
using engine::ui::Button;

// A panel whose init fails is deleted here and null returned. One that succeeds is autoreleased,
// so the caller must add or retain it to keep it.
SettingsPanel* SettingsPanel::create(SettingsStore& settings, std::function<void()> toggleSound) {
    auto* panel = new (std::nothrow) SettingsPanel(settings);
    if (panel && panel->initWithToggle(std::move(toggleSound))) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

bool SettingsPanel::initWithToggle(std::function<void()> toggleSound) {
    if (!MenuPanel::init() || !loadLayout(kLayout)) return false;
    // Needs the layout loaded first, since the switches are handed its root.
    switches_ = std::make_unique<SoundSwitches>(getRoot(), settings_, *AudioEngine::getInstance(),
                                                std::move(toggleSound));
    if (auto* b = ui::Helper::seekByName<Button>(getRoot(), "credits_button"))
        b->addTouchEventListener([this](Ref* s, TouchEventType t) { creditsButton(s, t); });

    // Returns null for a button the layout lacks, so that option is left out and the rest still
    // work.
    auto wire = [this](const char* name, std::function<void()> then) {
        auto* b = ui::Helper::seekByName<Button>(getRoot(), name);
        if (b)
            b->addTouchEventListener([then](Ref*, TouchEventType t) {
                if (t == TouchEventType::ENDED) then();
            });
        return b;
    };
    textSize_ = wire("text_size_button", [this] { stepTextSize(); });
    assist_ = wire("assist_button", [this] { stepAssist(); });
    for (const char* key :
         {PlayerOptions::kReducedMotionKey, PlayerOptions::kCuesKey, PlayerOptions::kCaptionsKey}) {
        // Comparing pointers is enough, as key comes from these same constants. The last name is
        // the fallback: a fourth key added to the list needs its own case here, or it would be
        // wired to captions_switch.
        const char* name = key == PlayerOptions::kReducedMotionKey ? "motion_switch"
                           : key == PlayerOptions::kCuesKey        ? "cues_switch"
                                                                   : "captions_switch";
        if (Button* b = wire(name, [this, key] { flipOption(key); })) optionSwitches_.push_back({key, b});
    }
    showOptions();
    return true;
}

void SettingsPanel::showOptions() {
    const PlayerOptions o = PlayerOptions::read(settings_);
    // A stored 100 is the normal size and reads OFF, while 125 reads "125 %".
    if (textSize_)
        textSize_->setTitleText(o.textPercent == 100 ? "OFF" : formatString("%d %%", o.textPercent));
    if (assist_) assist_->setTitleText(o.assist() ? formatString("%d %%", o.assistPercent) : "OFF");
    for (const OptionSwitch& s : optionSwitches_)
        s.button->loadTextureNormal(settings_.getBoolForKey(s.key, false) ? SoundSwitches::kOnPicture
                                                                          : SoundSwitches::kOffPicture);
}

void SettingsPanel::stepTextSize() {
    const int next =
        PlayerOptions::next(PlayerOptions::kTextSizes, PlayerOptions::read(settings_).textPercent);
    // Stored as a whole percentage and applied as a factor: 125 becomes 1.25.
    settings_.setIntegerForKey(PlayerOptions::kTextSizeKey, next);
    // At once, on every text of every screen from this frame on.
    Label::setTextScale(static_cast<float>(next) / 100.0f);
    log("SettingsPanel: text at %d%%", next);
    showOptions();
}

void SettingsPanel::stepAssist() {
    const int next =
        PlayerOptions::next(PlayerOptions::kAssistSpeeds, PlayerOptions::read(settings_).assistPercent);
    settings_.setIntegerForKey(PlayerOptions::kAssistKey, next);
    log("SettingsPanel: the enemies at %d%% of their pace", next);
    showOptions();
}

void SettingsPanel::flipOption(const char* key) {
    // A key not stored yet counts as false, as in showOptions, so the first press stores true.
    settings_.setBoolForKey(key, !settings_.getBoolForKey(key, false));
    showOptions();
}

void SettingsPanel::refresh() {
    // Covers the sound switches only; showOptions redraws the options.
    if (switches_) switches_->refresh();
}

void SettingsPanel::creditsButton(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (DrelkoScene* s = scene()) s->showCredits();
}
