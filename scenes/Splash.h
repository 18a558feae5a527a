#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class Game;

// The studio logo at launch: an animated sheet over a white backdrop with its sound, handing over
// to the poster after three seconds. Takes no touches or keys.
class Splash : public engine::Layer {
public:
    static engine::Scene* createScene(Game& game);
    ENGINE_CREATE_FUNC_WITH(Splash, Game)
    explicit Splash(Game& game) : game_(game) {}
    bool init() override;
    void GoToPosterScene(float dt);

    static constexpr float kHandOverDelay = 3.0f;
    static constexpr float kLogoFrameDelay = 1.0f / 12.0f;
    static constexpr int kLogoFrames = 50;

private:
    Game& game_;
};
