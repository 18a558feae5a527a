#pragma once

#include <string>

#include "common/Tuning.h"
#include "engine/action/Actions.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine {
class ProgressTimer;
}
class HitFlash;
class Shake;
class Wall;

// One attacker: a skeleton that walks in from the right, strikes the wall at its own rhythm and can
// be frozen, bewitched, knocked back and killed; with a life bar above its head and a cowrie popup
// for the reward. Enemies are pooled: made once before the fight, parked dead, brought back by
// recycle().
class Enemy : public engine::Node {
public:
    enum State : int {
        LIFELESS = 0,  // dying: falls and fades
        MOVING = 1,
        ATTACKING = 2,
        FREEZE = 3,
        BEWITCHED = 4,
        DEAD = 5,  // idle in the pool, parked off screen
    };

    // The sound a type makes every few seconds while it walks.
    enum class Growl : unsigned char { None, Zombie, Pig };

    // What each type looks like and how it behaves; its numbers (life, speed, damage, strike rhythm,
    // weight) are tuning. Types 1-12 are the kingdoms' warriors, 13-16 their big guys and 17-20
    // their masquerades. A boss is knocked back by the power-ups instead of suffering them, and
    // every strike of it on the wall shakes the screen.
    struct TypeRow {
        const char* skeleton;
        const char* skin;
        bool hasSkin;
        float scale;
        engine::Size size;
        bool boss;
        Growl growl;
    };
    static constexpr int kTypeCount = Tuning::kEnemyTypes;
    static constexpr TypeRow kTypes[kTypeCount] = {
        {"shortenemy", "level1", true, 1.0f, {90, 175}, false, Growl::None},
        {"herbert", "level1", true, 0.65f, {140, 370}, false, Growl::None},
        {"superman", "level1", true, 0.65f, {240, 370}, false, Growl::None},
        {"shortenemy", "level2", true, 1.0f, {90, 175}, false, Growl::None},
        {"herbert", "level2", true, 0.65f, {140, 370}, false, Growl::None},
        {"superman", "level2", true, 0.65f, {240, 370}, false, Growl::None},
        {"shortenemy", "level3", true, 1.0f, {90, 175}, false, Growl::None},
        {"herbert", "level3", true, 0.65f, {140, 370}, false, Growl::None},
        {"superman", "level3", true, 0.65f, {240, 370}, false, Growl::None},
        {"shortenemy", "level1", true, 1.0f, {90, 175}, false, Growl::None},
        {"herbert", "level1", true, 0.65f, {140, 370}, false, Growl::None},
        {"superman", "level1", true, 0.65f, {240, 370}, false, Growl::None},
        {"greengiant", "level1", false, 0.65f, {200, 480}, true, Growl::Zombie},
        {"rider", "level1", false, 0.9f, {180, 370}, true, Growl::Pig},
        {"greengiant", "level1", false, 0.65f, {200, 480}, true, Growl::Zombie},
        {"rider", "level1", false, 0.9f, {180, 370}, true, Growl::Pig},
        {"yellowmasq", "yellowmasq", true, 1.0f, {115, 320}, true, Growl::None},
        {"maskedenemy", "maskedenemygreen", true, 1.0f, {160, 390}, true, Growl::None},
        {"masquerade4", "level1", false, 0.9f, {190, 350}, true, Growl::None},
        {"snailhead", "level1", false, 0.8f, {110, 320}, true, Growl::None},
    };
    static constexpr float kDyingLife = 5;  // an enemy dies at this life or less, not at 0
    static constexpr float kOffFieldRight = 2020;
    // Off-screen places where a pooled enemy waits: left of the field for a fresh pool, right of
    // it for the big guy and for the dead.
    static constexpr engine::Vec2 kParkedLeft{-500, -500};
    static constexpr engine::Vec2 kParkedRight{2000, -500};
    static constexpr float kHitFlashSeconds = 0.12f;
    static constexpr const char* kDeathSound = "sound/enemydeath.aac";

    ENGINE_CREATE_FUNC(Enemy)
    Enemy();
    ~Enemy() override;
    bool init() override;
    const char* getTypeName() const override { return "Enemy"; }

    void initializeEnemy(int type);
    void generator(int type);
    void setEnemyParameters(float breakInterval, float weight, float damage, float life, float speed,
                            bool hasSkin, const std::string& skeletonName, const std::string& skinName,
                            float scale, engine::Size size);

    // The battle calls this once a frame; dt is not used.
    void update(float dt) override;

    void recycle();
    void move();
    void callMove(float);
    void attack(Wall* wall);
    void hit(int damage);
    // The coins a kill paid, popping up from the body; only the battle knows a kill was paid for.
    void showReward();
    void die();
    void hide(float);
    void breakingIce(float);
    void freeze();
    void unfreeze(float);
    void bewitched();
    void resetBewitched(float);
    void flyBack();
    void showLifeMeter();
    // Just above the head, or as high as the HUD leaves in sight for a head up under it.
    void placeLifeBar();
    void hideLifeMeter(float) {}

    engine::Rect getRect() const;
    engine::Vec2 getEnemyPosition() const { return {0, size_.height * 0.5f}; }
    float getRandomHeight() const;
    void pauseActions();
    void resumeActions();

    bool isDead() const { return state_ == DEAD; }
    int getState() const { return state_; }
    std::string printState() const;
    static const char* stateName(int state);

    float getLifeMeter() const { return lifeMeter_; }
    void setLifeMeter(float l) { lifeMeter_ = l; }
    float getDamage() const { return damage_; }
    void setDamage(float d) { damage_ = d; }

    virtual float getBreakInterval() const { return breakInterval_; }
    virtual void setBreakInterval(float b) { breakInterval_ = b; }
    virtual float getWeight() const { return weight_; }
    virtual void setWeight(float w) { weight_ = w; }
    virtual int getType() const { return type_; }
    virtual void setType(int t) { type_ = t; }

    engine::Animation* createAnimation(const std::string& format, int count, float framesPerSecond);

    // For the battle, the tests and the self-player.
    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    // A dark band behind the life bar, so its length reads on any ground, whatever its colour.
    void showLifeBarBacking(bool shown);
    int getFullLife() const { return fullLife_; }
    float getStrikeCounter() const { return strikeCounter_; }
    bool isBoss() const { return boss_; }
    Growl getGrowl() const { return growl_; }
    engine::SkeletonAnimation* getSkeleton() const { return skeleton_.get(); }
    engine::Sprite* getCowrie() const { return cowrie_.get(); }
    engine::ProgressTimer* getLifeBar() const { return lifeBar_.get(); }
    const std::string& getSkeletonName() const { return skeletonName_; }
    const std::string& getSkinName() const { return skinName_; }
    bool getHasSkin() const { return hasSkin_; }

private:
    float lifeMeter_ = 0;
    float speed_ = 0;
    float damage_ = 0;
    bool hasSkin_ = false;
    int fullLife_ = 0;
    float strikeCounter_ = 0;
    int savedState_ = DEAD;
    std::string skeletonName_;
    std::string skinName_;
    int soundCounter_ = 0;
    float scale_ = 1;
    engine::Size size_;
    engine::RefPtr<engine::Sprite> cowrie_;
    engine::RefPtr<engine::ProgressTimer> lifeBar_;
    engine::RefPtr<engine::SkeletonAnimation> skeleton_;
    Wall* wall_ = nullptr;  // not owned: the battle's wall outlives its enemies' use of it
    int state_ = DEAD;
    float breakInterval_ = 0;
    float weight_ = 0;
    int type_ = 0;
    bool boss_ = false;
    Growl growl_ = Growl::None;

    // Made once with the enemy and run again each time, so a fight allocates nothing.
    engine::RefPtr<engine::FadeOut> bodyFade_;
    engine::RefPtr<engine::FadeOut> barFade_;
    engine::RefPtr<engine::Spawn> cowriePopup_;
    engine::RefPtr<engine::MoveTo> knockBack_;
    engine::RefPtr<Shake> strikeShake_;
    engine::RefPtr<HitFlash> hitFlash_;
};
