/*
 * Runs the pause panel found in the HUD's layout and guards the two ways out of a battle. The
 * constructor looks up the nodes, wires the buttons and hides the panel; show then raises or
 * lowers it. A tap on restart or map goes to ask, which either calls leave_ at once or puts up the
 * question and keeps the choice in asked_ until answer settles it. The nodes are plain pointers
 * into hudRoot's tree, so they are good only while that tree lives.
 */
#include "hud/PausePanel.h"

#include "core/Game.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"

using namespace engine;
using engine::ui::Button;
using engine::ui::Helper;
using TouchEventType = engine::ui::Widget::TouchEventType;

namespace {
// ask uses the Leave value as the row's index, Restart 0 and ToMap 1, so a new value needs its row
// at the same place.
struct Question {
    const char* title;
    const char* message;
    const char* yes;
};
// By Leave: what the player is asked before the battle's progress is thrown away.
constexpr Question kQuestions[] = {
    {"RESTART THE BATTLE?",
     "It starts again from its first\nwave. The coins of your kills\nso far stay yours.", "RESTART"},
    {"LEAVE THE BATTLE?",
     "It will be lost, and the level\nwaits for you. The coins of\nyour kills stay yours.", "LEAVE"},
};
}  // namespace

// Without a root or a pause_panel the object stays idle: show does nothing and isShowing is false.
PausePanel::PausePanel(Node* hudRoot, Game& game, std::function<void(Leave)> leave,
                       std::function<bool()> wouldLoseProgress)
    : leave_(std::move(leave)), wouldLoseProgress_(std::move(wouldLoseProgress)) {
    if (!hudRoot) return;
    panel_ = Helper::seekNodeByName(hudRoot, "pause_panel");
    question_ = Helper::seekNodeByName(hudRoot, "leave_confirm");
    if (!panel_) {
        log("PausePanel: GameHUD.csb has no pause_panel");
        return;
    }
    auto wire = [](Node* root, const char* name, std::function<void()> then) {
        auto* b = root ? Helper::seekByName<Button>(root, name) : nullptr;
        if (!b) {
            log("PausePanel: GameHUD.csb has no %s", name);
            return b;
        }
        b->addTouchEventListener([then](Ref*, TouchEventType t) {
            if (t == TouchEventType::ENDED) then();
        });
        return b;
    };
    // The listeners capture this, so the object must stay at its address while the buttons can be
    // tapped.
    wire(panel_, "restart_button", [this] { ask(Leave::Restart); });
    wire(panel_, "map_button", [this] { ask(Leave::ToMap); });
    yes_ = wire(question_, "leave_yes", [this] { answer(true); });
    wire(question_, "leave_no", [this] { answer(false); });
    if (question_) {
        questionTitle_ = Helper::seekByName<ui::Text>(question_, "leave_title");
        questionMessage_ = Helper::seekByName<ui::Text>(question_, "leave_message");
        question_->setVisible(false);
    }
    switches_ = std::make_unique<SoundSwitches>(panel_, game.settings(), *AudioEngine::getInstance());
    panel_->setVisible(false);
}

void PausePanel::show(bool shown) {
    if (!panel_) return;
    panel_->setVisible(shown);
    // Raising and lowering both drop an open question, so the panel comes up on its own buttons.
    if (question_) question_->setVisible(false);
    if (shown && switches_) switches_->refresh();
}

bool PausePanel::isShowing() const {
    return panel_ && panel_->isVisible();
}

bool PausePanel::isAsking() const {
    return question_ && question_->isVisible();
}

bool PausePanel::back() {
    if (!isAsking()) return false;
    answer(false);
    return true;
}

void PausePanel::ask(Leave how) {
    // With nothing to lose, or no question in the layout, the choice is carried out at once.
    if (!wouldLoseProgress_ || !wouldLoseProgress_() || !question_) return leave_(how);
    asked_ = how;
    const Question& q = kQuestions[static_cast<int>(how)];
    if (questionTitle_) questionTitle_->setString(q.title);
    if (questionMessage_) questionMessage_->setString(q.message);
    if (yes_) yes_->setTitleText(q.yes);
    question_->setVisible(true);
}

void PausePanel::answer(bool leave) {
    if (!isAsking()) return;
    // Hidden before leave_ runs, so isAsking is already false during it and a second tap cannot
    // leave twice.
    question_->setVisible(false);
    if (leave) leave_(asked_);
}
