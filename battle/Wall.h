#pragma once

#include <array>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

class Jolt;

enum WallState : int {
    WALL_FULL = 0,
    WALL_DAMAGED_1 = 1,
    WALL_DAMAGED_2 = 2,
    WALL_DAMAGED_3 = 3,
    WALL_BROKEN = 4,
};

// The defended wall at the left edge. Its state follows its life in fixed steps (absolute life
// values, not shares of the full life) and each damaged state shows its own cracked picture.
class Wall : public engine::Node {
public:
    ENGINE_CREATE_FUNC(Wall)
    Wall();
    ~Wall() override;
    const char* getTypeName() const override { return "Wall"; }

    // folder is the kingdom's picture folder, "1/" to "4/".
    void initializeWall(const std::string& folder, float life);
    // Sets the state (and the picture) from the life; the battle calls it first in every frame.
    void update(float dt) override;

    // Also moves the HUD's wall bar.
    void reduceLifeMeter(float damage);
    // A strike of an enemy of this type (1 to 20): the life it took is told apart by type, for the
    // journal's account of who broke the wall.
    void takeStrike(float damage, int enemyType);
    float lifeTakenBy(int enemyType) const {
        return enemyType >= 1 && enemyType <= kStrikerTypes
                   ? takenBy_[static_cast<std::size_t>(enemyType - 1)]
                   : 0;
    }
    static constexpr int kStrikerTypes = 20;
    // A blow that lands: a thud, and the picture shudders for a moment.
    void shudder();
    float getLifeMeter() const { return lifeMeter_; }
    // The life left as a share of the full life, as the HUD's bar shows it.
    float getLifePercentage() const { return fullLife_ != 0 ? lifeMeter_ / fullLife_ * 100 : 0; }
    void setLifeMeter(float life) { lifeMeter_ = life; }
    float getFullLife() const { return fullLife_; }
    WallState getState() const { return state_; }
    void setState(WallState state) { state_ = state; }
    void setAppropriateFrame(WallState state) { setState(state); }
    void setWall(const std::string&, const std::string&, const std::string&) {}
    engine::Rect getRect() const;

    engine::Sprite* getPicture() const { return picture_.get(); }
    const std::string& getFolder() const { return folder_; }
    // The folder with the picture name put after its two characters: "1/" + "wall.png" = "1/wall.png".
    static std::string picturePath(const std::string& folder, const std::string& picture);

    // An enemy at or left of the strike line (a share of the wall's width) strikes the wall; one
    // pushed back past the retreat line walks again. Compared in double precision.
    static constexpr double kStrikeLine = 0.7;
    static constexpr double kRetreatLine = 0.75;
    bool withinReach(float x) const {
        return static_cast<double>(x) <= kStrikeLine * static_cast<double>(getContentSize().width);
    }
    bool pastRetreatLine(float x) const {
        return static_cast<double>(x) > kRetreatLine * static_cast<double>(getContentSize().width);
    }

    // Life at which each state begins, from broken upwards.
    static constexpr float kDamaged3From = 1;
    static constexpr float kDamaged2From = 25;
    static constexpr float kDamaged1From = 50;
    static constexpr float kFullFrom = 75;

    static constexpr float kShudderSeconds = 0.18f;
    static constexpr float kShudderStrength = 7;
    static constexpr const char* kThudSound = "sound/wallhit.aac";

private:
    float lifeMeter_ = 0;
    float fullLife_ = 0;
    WallState state_ = WALL_FULL;
    engine::RefPtr<engine::Sprite> picture_;
    std::string folder_;
    // "1.png" to "4.png" of the folder, worked out once: the picture is set again every frame.
    std::string damagePictures_[4];
    engine::RefPtr<Jolt> jolt_;  // made once: blows land all through the fight
    std::array<float, kStrikerTypes> takenBy_{};
};
