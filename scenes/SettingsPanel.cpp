#include "scenes/SettingsPanel.h"

#include <new>

#include "engine/audio/AudioEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "scenes/DrelkoScene.h"

using namespace engine;
using engine::ui::Button;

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
    switches_ = std::make_unique<SoundSwitches>(getRoot(), settings_, *AudioEngine::getInstance(),
                                                std::move(toggleSound));
    if (auto* b = ui::Helper::seekByName<Button>(getRoot(), "credits_button"))
        b->addTouchEventListener([this](Ref* s, TouchEventType t) { creditsButton(s, t); });
    return true;
}

void SettingsPanel::refresh() {
    if (switches_) switches_->refresh();
}

void SettingsPanel::creditsButton(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (DrelkoScene* s = scene()) s->showCredits();
}
