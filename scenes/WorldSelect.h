#pragma once

#include <array>

#include "scenes/DrelkoScene.h"

// The map of the four kingdoms. Only the kingdom being played can be chosen; a new player is shown
// the intro story a second after every arrival here.
class WorldSelect : public DrelkoScene {
public:
    static engine::Scene* createScene(Game& game);
    ENGINE_CREATE_FUNC_WITH(WorldSelect, Game)
    explicit WorldSelect(Game& game) : DrelkoScene(game) {}
    bool init() override;
    static engine::Node* createNode();

    void worldCallback(engine::Ref* sender, TouchEventType type);
    void backButtonCall(engine::Ref* sender, TouchEventType type);
    void loadIntroPopup();

    // Arrival: the end of the transition that brings the scene in, and every return to it.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    // Opens the page of a kingdom beaten, for its levels to be played again.
    void replayKingdom(int kingdom);

private:
    // Works out the present level and opens only its kingdom's button.
    void showPresentKingdom();
    // Under each kingdom: how many of its levels are won and the stars they earned.
    void showProgress(int presentWorld);

    std::array<engine::ui::Button*, 4> kingdoms_{};
    bool leftBefore_ = false;

public:
    static constexpr const char* kWorldButtons[4] = {"level1", "level2btn", "level3btn", "level4btn"};
    static constexpr float kIntroDelay = 1.0f;
    static constexpr float kTransitionSeconds = 0.5f;
    static constexpr int kIntroActionTag = 0x1D7;
    static constexpr const char* kLockPicture = "lock.png";
    static constexpr float kLockScale = 0.9f;
    static constexpr int kLevelsPerKingdom = 10;

private:
    // Puts the padlock on a kingdom the player has not reached.
    // Puts the padlock on a kingdom not reached yet, or takes it off.
    void showLock(engine::ui::Button* kingdom, bool locked);
};
