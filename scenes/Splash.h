#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

// The studio logo at launch: an animated sheet over a white backdrop with its sound, handing over
// to the poster after three seconds. Takes no touches or keys.
class Splash : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(Splash)
    bool init() override;
    void GoToPosterScene(float dt);

    static constexpr float kHandOverDelay = 3.0f;
    static constexpr float kLogoFrameDelay = 1.0f / 12.0f;
    static constexpr int kLogoFrames = 50;
};
