#pragma once

#include "scenes/DrelkoScene.h"

// The title poster between the splash and the main menu: three seconds, then the menu fades in.
// No home button; the Back key quits (the poster is the only scene).
class PosterScene : public DrelkoScene {
public:
    static engine::Scene* createScene(Game& game);
    ENGINE_CREATE_FUNC_WITH(PosterScene, Game)
    explicit PosterScene(Game& game) : DrelkoScene(game) {}
    bool init() override;
    void goToMenu(float dt);

    static constexpr float kShowSeconds = 3.0f;
    static constexpr float kFadeSeconds = 0.5f;
};
