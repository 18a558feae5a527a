#include "hud/GameHUD.h"

#include "battle/DefenderMain.h"
#include "core/Game.h"
#include "engine/base/Log.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutLoader.h"

using namespace engine;
using engine::ui::Helper;
using engine::ui::LayoutLoader;

namespace {
constexpr float kTutorialSpeed = 0.4f;
}  // namespace

// --- the first battle's tutorial -------------------------------------------------------------------

void GameHUD::setUpTutorial() {
    tutorialStep = 1;
    ui::LoadedLayout layout = LayoutLoader::load("TutorialLayer.csb");
    if (layout) {
        tutorialLayer = layout.root;
        tutorialTimeline = layout.timeline;
        wire(tutorialLayer.get(), "gotit_button", &GameHUD::tutorialGotIt);
        tutorialLayer->setVisible(false);
        addChild(tutorialLayer.get(), kTutorialZ);
        tutorialLayer->runAction(tutorialTimeline.get());
        tutorialTimeline->setTimeSpeed(kTutorialSpeed);
    } else {
        log("%s", "couldnt load csb");
    }
    scheduleOnce([this](float dt) { tutorialStart(dt); }, kTutorialDelay, "tutorialStart");
    // At once: the tutorial never comes back, even when this battle is left before it shows.
    game_.ledger().bookTutorialGiven();
}

void GameHUD::closeTutorial() {
    tutorialStep = 0;
    if (tutorialLayer) tutorialLayer->setVisible(false);
}

void GameHUD::openTutorialPanel() {
    // A battle the player paused (or left) stays paused under the lesson rather than running on
    // behind it; the panel is the pause panel while it is up, so "PAUSED" does not show through.
    holdBattle();
    if (!tutorialLayer) return;
    showPausePanel(false);
    tutorialLayer->setVisible(true);
}

void GameHUD::tutorialStart(float) {
    // An ended battle is not paused and resumed again for a lesson it no longer needs.
    DefenderMain* b = battle();
    if (b && b->isGameOver()) return closeTutorial();
    openTutorialPanel();
    if (!tutorialLayer) return;
    tutorialTimeline->gotoFrameAndPlay(15, 65, 0, true);
}

void GameHUD::tutorialGotIt(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (tutorialStep != 1 && tutorialStep != 2) return;
    // "Got it" is the way back into the fight, however the battle came to be paused.
    DefenderMain* b = battle();
    if (b ? b->isPaused() : paused) pauseToggle(this, TouchEventType::ENDED);
    if (tutorialStep == 1) {
        if (tutorialLayer) tutorialLayer->setVisible(false);
        scheduleOnce([this](float dt) { tutorialEnd(dt); }, kTutorialDelay, "tutorialEnd");
        tutorialStep = 2;
    } else {
        closeTutorial();
    }
}

void GameHUD::tutorialEnd(float) {
    DefenderMain* b = battle();
    if (b && b->isGameOver()) return closeTutorial();
    openTutorialPanel();
    if (!tutorialLayer) return;
    tutorialTimeline->gotoFrameAndPlay(85, 102, 70, true);
}
