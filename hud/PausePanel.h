#pragma once

#include <functional>
#include <memory>

#include "common/SoundSwitches.h"

namespace engine {
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine
class Game;

// What the paused battle offers, over a veil: its resume button (which the HUD wires), the level
// again from its start, the way back to the map, and the three sound switches. Leaving a battle
// that has begun asks first: its progress would be lost (the coins of its kills stay).
class PausePanel {
public:
    enum class Leave { Restart, ToMap };
    // `leave` leaves the battle the chosen way; `wouldLoseProgress` says whether it has begun.
    PausePanel(engine::Node* hudRoot, Game& game, std::function<void(Leave)> leave,
               std::function<bool()> wouldLoseProgress);

    void show(bool shown);
    bool isShowing() const;
    // The question "leave the battle?", while it is up.
    bool isAsking() const;
    // Back: puts the question away (the player stays) and says whether there was one.
    bool back();

    // Restart or leave for the map: at once, or after the player says yes.
    void ask(Leave how);
    void answer(bool leave);

    engine::Node* getNode() const { return panel_; }
    engine::Node* getQuestion() const { return question_; }
    SoundSwitches* getSwitches() const { return switches_.get(); }

private:
    engine::Node* panel_ = nullptr;
    engine::Node* question_ = nullptr;
    engine::ui::Text* questionTitle_ = nullptr;
    engine::ui::Text* questionMessage_ = nullptr;
    engine::ui::Button* yes_ = nullptr;
    std::unique_ptr<SoundSwitches> switches_;
    std::function<void(Leave)> leave_;
    std::function<bool()> wouldLoseProgress_;
    Leave asked_ = Leave::Restart;
};
