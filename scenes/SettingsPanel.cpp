#include "scenes/SettingsPanel.h"

#include <new>

#include "common/Sound.h"
#include "engine/audio/AudioEngine.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "scenes/DrelkoScene.h"

using namespace engine;
using engine::ui::Button;

namespace {
constexpr const char* kOnPicture = "switch_on.png";
constexpr const char* kOffPicture = "switch_off.png";
constexpr std::uint8_t kDimmed = 110;
}  // namespace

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
    toggleSound_ = std::move(toggleSound);
    auto wire = [this](const char* name, void (SettingsPanel::*handler)(Ref*, TouchEventType)) {
        auto* b = ui::Helper::seekByName<Button>(getRoot(), name);
        if (b)
            b->addTouchEventListener([this, handler](Ref* s, TouchEventType t) { (this->*handler)(s, t); });
        return b;
    };
    sound_ = wire("sound_switch", &SettingsPanel::soundSwitch);
    music_ = wire("music_switch", &SettingsPanel::musicSwitch);
    effects_ = wire("effects_switch", &SettingsPanel::effectsSwitch);
    wire("credits_button", &SettingsPanel::creditsButton);
    refresh();
    return true;
}

void SettingsPanel::refresh() {
    auto& settings = settings_;
    const bool master = settings.getBoolForKey(kSoundSetting, true);
    auto show = [](Button* b, bool on) {
        if (b) b->loadTextureNormal(on ? kOnPicture : kOffPicture);
    };
    show(sound_, master);
    show(music_, settings.getBoolForKey(kMusicSetting, true));
    show(effects_, settings.getBoolForKey(kEffectsSetting, true));
    // Under a master switch that is off the other two do nothing, and look it.
    for (const char* row : {"music_row", "effects_row"})
        if (Node* n = ui::Helper::seekNodeByName(getRoot(), row)) n->setOpacity(master ? 255 : kDimmed);
    for (Button* b : {music_, effects_})
        if (b) b->setEnabled(master);
}

void SettingsPanel::soundSwitch(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (toggleSound_) toggleSound_();
    refresh();
}

void SettingsPanel::flip(const char* key) {
    auto& settings = settings_;
    settings.setBoolForKey(key, !settings.getBoolForKey(key, true));
    applyVolumes(settings, *AudioEngine::getInstance());
    refresh();
}

void SettingsPanel::musicSwitch(Ref*, TouchEventType type) {
    if (type == TouchEventType::ENDED) flip(kMusicSetting);
}

void SettingsPanel::effectsSwitch(Ref*, TouchEventType type) {
    if (type == TouchEventType::ENDED) flip(kEffectsSetting);
}

void SettingsPanel::creditsButton(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (DrelkoScene* s = scene()) s->showCredits();
}
