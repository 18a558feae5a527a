#pragma once

#include "engine/scene/Layer.h"

// The battle's overlay. For now it only notes what the battle tells it; the wall bar, the
// currencies, the power-up slots and the end dialogs come with the HUD work.
class GameHUD : public engine::Layer {
public:
    ENGINE_CREATE_FUNC(GameHUD)
    bool init() override;
    const char* getTypeName() const override { return "GameHUD"; }

    void victory();
    void breach();
    void incoming();
    void setWallPercentage(float percentage);
};
