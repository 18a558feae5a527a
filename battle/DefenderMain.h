#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "battle/GameWave.h"
#include "battle/PowerUpType.h"
#include "battle/Projectile.h"
#include "battle/Weapon.h"
#include "engine/action/Actions.h"
#include "engine/event/EventListener.h"
#include "engine/node/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"

// The battle layer: the wall, the enemies, the bow and its arrows live here, and it runs the
// battle. It arms the defender once the scene has come in, turns touches into shots and, once a
// frame, steps the enemies, hits them with the arrows, pays for kills and decides when the battle
// ends, either way.
class DefenderMain : public GameWave {
public:
    static constexpr int kArrowCount = 10;
    static constexpr int kTapCadenceFrames = 14;  // a tap fires only once more frames than this passed
    static constexpr float kDragShotSeconds = 0.5f;
    static constexpr float kAimX = 2020;
    // How far from its point the bow's picture stands, along the shot: the loading banner's place.
    static constexpr float kBowStandsOff = 160;
    // Out of the field: past this x, below 0 or above this y.
    static constexpr float kFieldRight = 2000;
    static constexpr float kFieldTop = 1150;
    static constexpr const char* kHitSound = "sound/arrowhit.aac";
    // The timer of the repeating shot while a finger drags over the field.
    static constexpr const char* kDragShotTimer = "fireSelector";
    // The life the wall gets back when the player watches an ad to go on after a breach.
    static constexpr float kReplayWallLife = 40;
    // The idol's ghost waits off screen until the power-up calls it.
    static constexpr engine::Vec2 kGhostParked{-500, -500};

    static engine::Scene* createScene(Game& game);
    // The battle scene around a given battle layer (tests pass a probe derived from this class): tag
    // 5, the layer as tag 1 and the installed HUD (BattleHud::setMaker) as tag 2. Null, with a log
    // line, when the layer is null.
    static engine::Scene* createScene(DefenderMain* layer);
    ENGINE_CREATE_FUNC_WITH(DefenderMain, Game)
    explicit DefenderMain(Game& game);
    ~DefenderMain() override;
    bool init() override;
    const char* getTypeName() const override { return "DefenderMain"; }

    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    void loading();
    void initializeDefender(float);
    void removeLoading(float);
    int loopThroughAllEnemies(float dt);
    void loopMasquerade(float dt);
    void loopThroughAllProjectiles(float dt);
    void fireWeapon(float dt);
    engine::Vec2 getStraightLinePoints(engine::Vec2 from, engine::Vec2 to) const;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    // The battle's pause (the HUD's toggle). The engine's own pausing of a node that leaves the
    // stage still reaches only the node.
    void pause(bool p) override;
    bool isPaused() const { return paused; }
    void pauseEnemyActions(bool p);
    void gameOver(bool won);
    bool isGameOver() const { return gameEnded; }
    void replayGame();
    // Whether leaving now would lose something of the battle: it has begun (a wave came, or a shot
    // was fired) and is not over.
    bool hasProgress() const;
    // The player leaves the battle before its end (to play it again, or for the map): its kills are
    // counted and the level ends unwon; the battle stops. Nothing once it is over.
    void leaveBattle();
    bool wasLeft() const { return left_; }
    float getGameWallMeter() const;
    static engine::Node* createGameScene();

    // Power-ups dropped by the HUD.
    void firePowerUp(engine::Vec2 point, PowerUpType type);
    // The list is this layer's and is rewritten by the next call.
    const std::vector<Enemy*>& enemiesInRangeOfPoint(engine::Vec2 point, int range);
    static int getPowerUpgradeRange(int upgradeIndex);
    void alert(float);

    // For the HUD, the self-player and tests.
    const engine::Vector<Projectile>& getProjectiles() const { return projectiles; }
    engine::Sprite* getBow() const { return bow.get(); }
    engine::SkeletonAnimation* getDefender() const { return defender.get(); }
    engine::Node* getLoadingLayer() const { return loadingLayer.get(); }
    engine::Vec2 getTouchLocation() const { return touchLocation; }
    int getFramesSinceShot() const { return framesSinceShot; }
    int getShotsFired() const { return shotsFired_; }
    bool isBossCalled() const { return bossCalled; }
    bool isArmed() const { return armed_; }

private:
    // One arrow against one enemy, as long as the enemy stays in one of the hittable states.
    // Returns true when the hit killed it.
    bool hitWithArrows(Enemy* enemy, int firstState, int lastState);
    // Room in the engine's timers and actions for the whole fight, so playing it allocates nothing.
    void reserveForTheFight();

    engine::Vector<Projectile> projectiles;
    Weapon weapon;
    engine::Vec2 touchLocation;
    engine::RefPtr<engine::Node> loadingLayer;
    bool bossCalled = false;
    engine::RefPtr<engine::Sprite> bow;
    bool paused = false;
    bool gameEnded = false;
    int framesSinceShot = 30;
    engine::RefPtr<engine::SkeletonAnimation> defender;
    std::function<void(float)> fireSelector;

    bool left_ = false;
    bool armed_ = false;
    int shotsFired_ = 0;
    bool armingScheduled_ = false;
    bool leavingStage_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    engine::RefPtr<engine::RotateTo> bowTurn_;
    engine::RefPtr<engine::Sequence> ghostFade_;
    std::vector<Enemy*> inRange_;
};
