#pragma once

#include <array>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrame.h"

// What the player sees of the lightning: a bolt from the top of the screen down to the point it
// strikes, a flash there, the sky lit for an instant and a scorch on the ground, all over within
// the strike's shake. Made once per battle and run again for every strike.
class LightningStrike : public engine::Node {
public:
    static constexpr float kSeconds = 0.65f;  // as long as the screen shakes
    static constexpr float kBoltSeconds = 0.4f;
    static constexpr float kFrameSeconds = 0.05f;
    static constexpr int kBoltFrames = 4;
    static constexpr const char* kSheet = "lightning.plist";
    static constexpr const char* kThunderSound = "sound/thunder.aac";

    ENGINE_CREATE_FUNC(LightningStrike)
    bool init() override;
    const char* getTypeName() const override { return "LightningStrike"; }

    // Strikes at a point of the screen (this node's parent's space), with the thunder.
    void strike(engine::Vec2 at);
    // Off for a player who asked for no flashes.
    void setFlashes(bool on) { flashes_ = on; }
    bool isStriking() const { return elapsed_ < kSeconds; }
    float getElapsed() const { return elapsed_; }
    void update(float dt) override;

    engine::Sprite* getBolt() const { return bolt_.get(); }
    engine::Sprite* getFlash() const { return flash_.get(); }
    engine::Sprite* getScorch() const { return scorch_.get(); }
    engine::Sprite* getSky() const { return sky_.get(); }

private:
    void show(float t);

    engine::RefPtr<engine::Sprite> sky_;
    engine::RefPtr<engine::Sprite> scorch_;
    engine::RefPtr<engine::Sprite> bolt_;
    engine::RefPtr<engine::Sprite> flash_;
    std::array<engine::RefPtr<engine::SpriteFrame>, kBoltFrames> frames_{};
    float elapsed_ = kSeconds;
    bool flashes_ = true;
};
