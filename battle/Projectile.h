#pragma once

#include <string>

#include "engine/action/Actions.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

enum ProjectileState : int {
    PROJECTILE_FLYING = 0,
    PROJECTILE_IDLE = 2,
};

// One arrow of the battle's pool: its picture, its damage (life sucker) and its flight time, and
// whether it is in flight or waiting to be fired.
class Projectile : public engine::Node {
public:
    ENGINE_CREATE_FUNC(Projectile)
    bool init() override;
    const char* getTypeName() const override { return "Projectile"; }

    void initializeProjectile(const std::string& name, int upgradeIndex);
    void generator(const std::string& name, int upgradeIndex);
    void setParameters(const std::string& pictureFile, int lifeSucker, float scale, float speed);

    // Into flight: shown and opaque.
    void recycle();
    // Out of flight: idle, hidden and parked below the field.
    void impact();
    bool isIdle() const { return state_ == PROJECTILE_IDLE; }
    ProjectileState getState() const { return state_; }
    void setState(ProjectileState s) { state_ = s; }
    int getLifeSucker() const { return lifeSucker_; }
    void setLifeSucker(int l) { lifeSucker_ = l; }
    float getSpeed() const { return static_cast<float>(speed_); }
    void setSpeed(float s) { speed_ = static_cast<int>(s); }
    // The picture's box around the position; it does not turn with the arrow.
    engine::Rect getRect() const;

    float getAngleOfTwoVectors(engine::Vec2 a, engine::Vec2 b) const;
    float getCurrentAngle() const;
    float getAngleDifference(float a, float b) const;
    void rotateNodeToPoint(engine::Vec2 target);
    void rotateToPosition(engine::Vec2 target);

    // Flies the arrow to `target` in getSpeed() seconds, with a move kept for the whole battle.
    void flyTo(engine::Vec2 target);

    const std::string& getPictureFile() const { return pictureFile_; }
    engine::Sprite* getPicture() const { return picture_.get(); }
    float getPictureScale() const { return scale_; }

    // The arrow's picture by upgrade index; its damage is the tuning's, rung by rung. Index 80, the
    // top rung, and any index off the ladder take the plain picture.
    struct Kind {
        int upgradeIndex;
        const char* picture;
    };
    static constexpr Kind kKinds[] = {
        {10, "arrow.png"},      {20, "arrowblue.png"}, {30, "arrowred.png"}, {40, "arrowpurple.png"},
        {50, "arrowgreen.png"}, {60, "arrowblue.png"}, {70, "arrowred.png"},
    };
    static constexpr const char* kOtherPicture = "arrow.png";
    static constexpr float kScale = 0.3f;
    static constexpr float kFlightSeconds = 1;
    // Where a retired arrow waits, below the field.
    static constexpr engine::Vec2 kParked{500, -500};

    // Shared with Weapon: the angle maths for any node.
    static float angleOfTwoVectors(engine::Vec2 a, engine::Vec2 b);
    static float normaliseAngle(float v);

private:
    float scale_ = 0;
    int lifeSucker_ = 0;
    int speed_ = 0;
    ProjectileState state_ = PROJECTILE_IDLE;
    engine::RefPtr<engine::Sprite> picture_;
    std::string pictureFile_;
    float lastAngle_ = 0;

    // Built once, run again on every shot and every retirement.
    engine::RefPtr<engine::MoveTo> flight_;
    engine::RefPtr<engine::FadeOut> fade_;
};
