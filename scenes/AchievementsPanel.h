#pragma once

#include <vector>

#include "scenes/MenuPanel.h"

struct AchievementRow;
class Game;

namespace engine::ui {
class LoadingBar;
class Text;
}  // namespace engine::ui

// The achievements view of this desktop, opened over the main menu by its achievements button:
// each achievement with what it asks, how far the player has come and whether it is unlocked.
class AchievementsPanel : public MenuPanel {
public:
    ENGINE_CREATE_FUNC_WITH(AchievementsPanel, Game)
    explicit AchievementsPanel(Game& game) : game_(game) {}
    bool init() override;
    const char* getTypeName() const override { return "AchievementsPanel"; }

    static constexpr const char* kLayout = "AchievementsPanel.csb";
    static constexpr int kRowsPerColumn = 6;

    // Makes the game services' "show achievements" open this panel over the running menu scene.
    static void attachToGameServices(Game& game);

    // One line of the list, in the catalogue's order.
    struct Line {
        engine::Node* node = nullptr;
        engine::ui::Text* title = nullptr;
        engine::ui::Text* progress = nullptr;   // "3/10", "UNLOCKED" or "LOCKED"
        engine::ui::LoadingBar* bar = nullptr;  // null for an achievement without steps
        bool unlocked = false;
    };
    const std::vector<Line>& getLines() const { return lines_; }
    engine::ui::Text* getSummary() const { return summary_; }

private:
    Line addLine(const AchievementRow& row, int index, engine::Node* rows);

    Game& game_;
    std::vector<Line> lines_;
    engine::ui::Text* summary_ = nullptr;
};
