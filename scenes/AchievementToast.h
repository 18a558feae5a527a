#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

struct AchievementRow;
class Game;
class GameConfig;
namespace engine {
class Label;
}

// The notice of an unlocked achievement: a ribbon that drops in at the top of the screen with the
// achievement's name, and a fanfare. It is the director's notification node, so it shows over the
// battle and the menus alike and outlives scene changes. Unlocks that come together queue up. Made
// once: showing it in the middle of a fight allocates nothing.
class AchievementToast : public engine::Node {
public:
    static constexpr float kDropSeconds = 0.3f;
    static constexpr float kStaySeconds = 2.4f;
    static constexpr float kShowSeconds = kDropSeconds * 2 + kStaySeconds;
    static constexpr int kQueue = 8;
    static constexpr const char* kHeading = "Achievement unlocked";
    static constexpr const char* kSound = "sound/achievement.aac";

    // Names the achievements by the ids of `config`.
    ENGINE_CREATE_FUNC_WITH(AchievementToast, const GameConfig)
    explicit AchievementToast(const GameConfig& config) : config_(config) {}
    bool init() override;
    const char* getTypeName() const override { return "AchievementToast"; }

    // Puts a toast over every scene and has the game's services tell it of each unlock.
    static void install(Game& game);
    // The installed toast, or null.
    static AchievementToast* current();

    // Announces the achievement of that id (one of the catalogue's); others are ignored.
    void show(std::string_view id);
    bool isShowing() const { return showing_ != nullptr; }
    // The name on the ribbon now.
    const std::string& getTitle() const;
    int queued() const { return count_; }
    void update(float dt) override;

    engine::Node* getRibbon() const { return ribbon_.get(); }

private:
    void start(const AchievementRow& row);

    const GameConfig& config_;
    engine::RefPtr<engine::Node> ribbon_;
    engine::RefPtr<engine::Label> title_;
    std::string titleText_;
    const AchievementRow* showing_ = nullptr;
    float elapsed_ = 0;
    std::array<const AchievementRow*, kQueue> queue_{};
    int first_ = 0, count_ = 0;
};
