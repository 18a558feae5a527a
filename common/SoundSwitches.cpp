/*
 * Wires up to three buttons to stored settings and draws them from the store. A press changes the
 * setting, has the volumes applied and ends in refresh(), so the pictures follow what is stored
 * and not a copy kept here.
 */
#include "common/SoundSwitches.h"

#include <cstdint>

#include "common/Sound.h"
#include "engine/audio/AudioEngine.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"

using namespace engine;
using engine::ui::Button;

namespace {
constexpr std::uint8_t kDimmed = 110;
}

SoundSwitches::SoundSwitches(Node* root, SettingsStore& settings, AudioEngine& audio,
                             std::function<void()> toggleMaster)
    : root_(root), settings_(settings), audio_(audio), toggleMaster_(std::move(toggleMaster)) {
    // The listeners capture `this`, so this object must live as long as the buttons can still be
    // pressed. A button missing from the panel yields null, which refresh() skips.
    auto wire = [this](const char* name, void (SoundSwitches::*flipper)()) {
        auto* b = root_ ? ui::Helper::seekByName<Button>(root_, name) : nullptr;
        if (b)
            b->addTouchEventListener([this, flipper](Ref*, ui::Widget::TouchEventType t) {
                // Only a finished touch flips; reacting to the other touch events too would flip
                // more than once a press.
                if (t == ui::Widget::TouchEventType::ENDED) (this->*flipper)();
            });
        return b;
    };
    master_ = wire("sound_switch", &SoundSwitches::flipMaster);
    music_ = wire("music_switch", &SoundSwitches::flipMusic);
    effects_ = wire("effects_switch", &SoundSwitches::flipEffects);
    refresh();
}

void SoundSwitches::refresh() {
    const bool master = settings_.getBoolForKey(kSoundSetting, true);
    auto show = [](Button* b, bool on) {
        if (b) b->loadTextureNormal(on ? kOnPicture : kOffPicture);
    };
    show(master_, master);
    show(music_, settings_.getBoolForKey(kMusicSetting, true));
    show(effects_, settings_.getBoolForKey(kEffectsSetting, true));
    // Under a master switch that is off the other two do nothing, and look it.
    for (const char* row : {"music_row", "effects_row"})
        if (Node* n = root_ ? ui::Helper::seekNodeByName(root_, row) : nullptr)
            n->setOpacity(master ? 255 : kDimmed);
    // Disabling keeps the stored music and effects choices as they are, so they show again
    // unchanged when the master comes back on.
    for (Button* b : {music_, effects_})
        if (b) b->setEnabled(master);
}

void SoundSwitches::flipMaster() {
    // The callback replaces the default entirely: it must store the new choice and set the volumes
    // itself, before it returns, since refresh() reads the store next.
    if (toggleMaster_) {
        toggleMaster_();
    } else {
        settings_.setBoolForKey(kSoundSetting, !settings_.getBoolForKey(kSoundSetting, true));
        applyVolumes(settings_, audio_);
    }
    refresh();
}

void SoundSwitches::flip(const char* key) {
    settings_.setBoolForKey(key, !settings_.getBoolForKey(key, true));
    applyVolumes(settings_, audio_);
    refresh();
}

void SoundSwitches::flipMusic() {
    flip(kMusicSetting);
}

void SoundSwitches::flipEffects() {
    flip(kEffectsSetting);
}
