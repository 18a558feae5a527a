#pragma once

#include "scenes/DrelkoScene.h"

namespace engine::ui {
class Button;
}

// The main menu, the root of the scene stack for the whole run: starts the campaign, opens the
// armoury and the credits, links out (more games, Facebook, Twitter) and switches sound.
class MenuScene : public DrelkoScene {
public:
    static engine::Scene* createScene(Game& game);
    ENGINE_CREATE_FUNC_WITH(MenuScene, Game)
    explicit MenuScene(Game& game) : DrelkoScene(game) {}
    bool init() override;
    static engine::Node* createGameScene();

    void StartCallback(engine::Ref* sender, TouchEventType type);
    void LeaderCallback(engine::Ref* sender, TouchEventType type);
    void StoreCallback(engine::Ref* sender, TouchEventType type);
    void SettingsCallback(engine::Ref* sender, TouchEventType type);
    void MoreCallback(engine::Ref* sender, TouchEventType type);
    void soundCallback(engine::Ref* sender, TouchEventType type);
    using DrelkoScene::showCredits;
    void showCredits(engine::Ref* sender, TouchEventType type);
    void fbLike(engine::Ref* sender, TouchEventType type);
    void twLike(engine::Ref* sender, TouchEventType type);

    engine::ui::Button* getSoundButton() const { return soundBtn; }
    engine::ui::Button* getSoundOffButton() const { return soundBtn_Off; }

    static constexpr float kTransitionSeconds = 0.5f;
    static constexpr const char* kMusic = "sound/deep_forest.aac";

private:
    // Shows the button of the stored sound state (on is that state) and sets the volumes to match.
    void applySound(bool on);

    // This menu's two sound buttons (only one menu exists at a time: it is the root).
    engine::ui::Button* soundBtn = nullptr;
    engine::ui::Button* soundBtn_Off = nullptr;
};
