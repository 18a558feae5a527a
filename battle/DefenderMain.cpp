/*
 * Runs one battle from the moment its scene is on stage until it is won, lost or left. Coming on
 * stage schedules the arming, which builds the bow, the pool of arrows and the wave, and starts
 * the timers last. From then on a frame steps the wall, then the enemies or the boss, tests the
 * arrows against them and settles whether the battle is over, while touches set the aim point and
 * launch arrows from that same pool. What is left of the wave's weight, the count of active
 * enemies and the two boss flags decide which phase a frame belongs to. Kills and the result go to
 * the ledger first, then to the HUD when one is running.
 */
#include "battle/DefenderMain.h"

#include "battle/BattleHud.h"
#include "common/Tuning.h"
#include "common/Util.h"
#include "core/Game.h"
#include "economy/GameManager.h"
#include "economy/Ledger.h"
#include "engine/action/ActionReplay.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/ActionManager.h"
#include "engine/node/Scheduler.h"
#include "engine/platform/AdsPlugin.h"
#include "engine/scene/Director.h"
#include "engine/ui/LayoutLoader.h"
#include "services/levels/Level.h"

using namespace engine;

namespace {
// Sound names made once: a name built at every shot would allocate in the middle of the fight.
const std::string& soundName(int which) {
    // The Sound values below index this table, so both lists must keep the same order: kLoseSound
    // is 3 and picks "sound/lose.aac". The index is not checked, so callers must pass a Sound
    // value.
    static const std::string kNames[] = {"sound/arrowsound.aac",   "sound/gamebg.aac",
                                         "sound/victorysound.aac", "sound/lose.aac",
                                         "sound/ghostsound.aac",   DefenderMain::kHitSound};
    return kNames[which];
}
enum Sound { kArrowSound, kBattleMusic, kVictorySound, kLoseSound, kGhostSound, kArrowHitSound };

void playEffect(int which) {
    AudioEngine::getInstance()->playEffect(soundName(which), false, 1.0f, 0.0f, 1.0f);
}

// init caches the ad under this name and gameOver shows it, so both must use the same one.
constexpr const char* kAdName = "gameover_ad";
}  // namespace

// A layer that could not be made goes on as null, and the other overload logs it and returns null.
Scene* DefenderMain::createScene(Game& game) {
    return createScene(DefenderMain::create(game));
}

// The HUD is made from the layer's game, so the layer must exist first. With no maker installed,
// or one that returns null, the scene is still complete: the HUD calls in this file test running()
// before they use it.
Scene* DefenderMain::createScene(DefenderMain* layer) {
    if (!layer) {
        log("DefenderMain: the battle layer could not be made");
        return nullptr;
    }
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    scene->setTag(Util::kBattleSceneTag);
    scene->addChild(layer, 0, Util::kGameLayerTag);
    if (BattleHud::Maker make = BattleHud::maker())
        if (Node* overlay = make(layer->game())) scene->addChild(overlay, 0, Util::kHudLayerTag);
    return scene;
}

DefenderMain::DefenderMain(Game& game) : GameWave(game) {}
DefenderMain::~DefenderMain() = default;

// Prepares only touches, the banner and the ad; the battle itself is built later by
// initializeDefender. A missing banner is logged and does not stop the battle.
bool DefenderMain::init() {
    if (!GameWave::init()) return false;

    touchListener_ = EventListenerTouchOneByOne::createFor(this, true);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener_.get(), this);

    // Order 50 puts the banner above the arrows, which are added at 5, until removeLoading hides
    // it.
    loadingLayer = ui::LayoutLoader::createNode("LoadingLayer.csb");
    if (loadingLayer)
        addChild(loadingLayer.get(), 50);
    else
        log("%s", "couldnt load csb");

    log("Caching Admob Ads");
    AdsPlugin::getInstance()->cache(kAdName);
    return true;
}

// Can run again when the scene returns to the stage, so the guard against a second arming sits in
// loading.
void DefenderMain::onEnterTransitionDidFinish() {
    GameWave::onEnterTransitionDidFinish();
    loading();
}

// The engine pauses a node that leaves the stage, and pause is overridden here. The flag tells
// that call from the HUD's toggle; without it, leaving would mark the battle paused and silence
// its sound.
void DefenderMain::onExit() {
    leavingStage_ = true;
    GameWave::onExit();
    leavingStage_ = false;
}

void DefenderMain::loading() {
    // Arming happens once per battle, even if the scene comes back on stage.
    if (armed_ || armingScheduled_) return;
    // Set before the timer fires, so that a second entry within the 0.1 s does not schedule
    // another arming; armed_ guards the time after that.
    armingScheduled_ = true;
    scheduleOnce([this](float dt) { initializeDefender(dt); }, 0.1f, "arm");
}

// The order matters: initializeWave comes before the reservations that read the number of enemies,
// the weapon gets the pool once it is filled, and the timers start last, when what they step
// exists.
void DefenderMain::initializeDefender(float) {
    if (armed_) return;
    if (presentLevel) presentLevel->start();

    AudioEngine* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic(soundName(kBattleMusic), true);

    // Added now at about half opacity (127 of 255) and parked, so the idol power-up only has to
    // move it. Without the skeleton files the power-up still works, but shows no ghost.
    defender = SkeletonAnimation::createWithFiles("skeleton.json", "skeleton.atlas", 0.5f);
    if (defender) {
        defender->setOpacity(127);
        defender->setAnimation(0, "scare", true);
        defender->setPosition(kGhostParked);
        addChild(defender.get());
    }
    // The ghost stands for 3 s and fades for 1.5 s, 4.5 s in all. The sequence is made once and
    // replayed at each idol.
    ghostFade_ = Sequence::create({DelayTime::create(3.0f), FadeOut::create(1.5f)});

    initializeWave();

    // An empty sprite stands in for a missing picture, because the lines below use the bow without
    // a null check.
    bow = Sprite::create("bow.png");
    if (!bow) bow = Sprite::create();
    bow->setName("bow");
    bow->setPosition(Weapon::bowPoint());
    // Must come before the anchor, which divides by the scaled width. A picture 400 wide spans 200
    // here, so the anchor's x becomes 0.5 - 160 / 200 = -0.3, and the picture's middle stands 160
    // from the bow's point.
    bow->setScale(0.5f);
    // The arrows leave from the bow's point at the left edge, and the bow turns about it; its
    // picture stands out along the line of the shot, clear of the edge and of the wall, where
    // the loading banner shows it.
    if (const float width = bow->getContentSize().width; width > 0)
        bow->setAnchorPoint({0.5f - kBowStandsOff / (width * bow->getScaleX()), 0.5f});
    addChild(bow.get());
    // The angle 0 is a placeholder: fireWeapon sets the real one before each run.
    bowTurn_ = RotateTo::create(0.1f, 0);

    const int arrowIndex = game_.upgrades().getUpgradeIndex("arrow");
    projectiles.reserve(kArrowCount);
    // These arrows serve the whole battle. One that cannot be made is left out, and the pool is
    // just smaller.
    for (int i = 0; i < kArrowCount; ++i) {
        Projectile* p = Projectile::create();
        if (!p) continue;
        // Every shot is an arrow, whatever weapon the player has equipped.
        p->initializeProjectile("arrow", arrowIndex);
        // The assist mode's stronger arrows.
        if (playerOptions().assist())
            p->setLifeSucker(p->getLifeSucker() * Tuning::current().assist.arrowDamagePercent / 100);
        projectiles.pushBack(p);
        addChild(p, 5);
    }
    weapon.initializeWeapon(1, &projectiles);
    reserveForTheFight();
    // Empty until this point, which keeps onTouchMoved from starting the repeating shot before the
    // battle is armed.
    fireSelector = [this](float dt) { fireWeapon(dt); };
    // One place more than there are enemies, for the boss, so that collecting targets does not
    // allocate.
    inRange_.reserve(enemies.size() + 1);
    armed_ = true;

    schedule([this](float dt) { getWaves(dt); }, Tuning::current().waves.seconds, kWavesTimer);
    scheduleUpdate();
    // The update already runs under the banner during these 4 s.
    scheduleOnce([this](float dt) { removeLoading(dt); }, 4.0f, "removeLoading");

    if (Autopilot* autopilot = game_.autopilot()) autopilot->battleArmed(*this);
}

void DefenderMain::reserveForTheFight() {
    // Every enemy may have its five timers pending and its body, bar, popup and knock-back moving at
    // once; the arrows, the bow, the ghost, the layer's shakes and the HUD come on top.
    const std::size_t bodies = enemies.size() + 2;
    // With 30 enemies bodies is 32, which asks for 5 * 32 + 64 = 224 and 32 + 32 = 64 places in
    // the scheduler, and 4 * 32 + 10 + 32 = 170 in the action manager.
    auto* director = Director::getInstance();
    director->getScheduler()->reserve(5 * bodies + 64, bodies + 32);
    director->getActionManager()->reserve(4 * bodies + kArrowCount + 32);
}

void DefenderMain::removeLoading(float) {
    if (loadingLayer) loadingLayer->setVisible(false);
}

// The branches are tried in order and one at most runs in a frame. A broken wall comes first, so
// it loses the battle even when the last enemy is gone too. Between the call for the boss and its
// arrival none applies, and only the wall and the arrows are stepped.
void DefenderMain::update(float dt) {
    framesSinceShot += 1;
    if (wall) wall->update(dt);
    if (!wall || wall->getState() == WALL_BROKEN) {
        gameOver(false);
    } else if (weightRemaining > 0 || activeEnemies > 0) {
        // A dying enemy still counts until Enemy::hide makes it DEAD, so the last one finishes its
        // fall before the battle moves on.
        activeEnemies = static_cast<float>(loopThroughAllEnemies(dt));
    } else if (bossOut) {
        loopMasquerade(dt);
    } else if (!bossCalled) {
        log("masquerade is not yet out");
        unschedule(kWavesTimer);
        if (levelData->isBigGuy()) {
            log("Level has isBigGuy and boss is being called");
            scheduleOnce([this](float t) { wave_boss(t); }, 2.0f, "wave_boss");
            // Keeps later frames out of this branch, so the boss is called once; alert tests it
            // too. The warning comes after 0.5 s, 1.5 s ahead of the boss.
            bossCalled = true;
            scheduleOnce([this](float t) { alert(t); }, 0.5f, "alert");
        } else {
            log("Game is over you won");
            gameOver(true);
        }
    }
    loopThroughAllProjectiles(dt);
}

// The two states are the ends of a range in the order of the enemy's state enum, both included.
// The state is read again for each arrow because the hit before may have changed it. The killing
// arrow ends the loop, so the others stay in flight for other enemies.
bool DefenderMain::hitWithArrows(Enemy* enemy, int firstState, int lastState) {
    for (Projectile* arrow : projectiles) {
        const int state = enemy->getState();
        if (state < firstState || state > lastState) return false;
        if (!enemy->getRect().intersectsRect(arrow->getRect())) continue;
        arrow->impact();
        // Ends the flight as well, which would otherwise go on moving an arrow that has already
        // struck.
        arrow->stopAllActions();
        enemy->hit(arrow->getLifeSucker());
        playEffect(kArrowHitSound);
        if (enemy->getState() == Enemy::LIFELESS) return true;
    }
    return false;
}

// Returns how many enemies were not yet DEAD, counted before the arrows are tested, so one killed
// in this frame is included. The wall must exist: update tests it before coming here.
int DefenderMain::loopThroughAllEnemies(float dt) {
    int active = 0;
    for (Enemy* enemy : enemies) {
        enemy->update(dt);
        if (enemy->getState() != Enemy::DEAD) active += 1;
        // The range reaches up to FREEZE, so a frozen enemy can still be shot. Only a kill by an
        // arrow is booked here.
        if (hitWithArrows(enemy, Enemy::MOVING, Enemy::FREEZE)) {
            const float weight = enemy->getWeight();
            weightRemaining -= weight;
            kills += 1;
            const int coins = game_.ledger().bookKill(weight);
            // Enemy::hit does not show the popup by itself; it follows the booking, so the coins
            // appear only for a kill that paid.
            enemy->showReward();
            if (BattleHud* h = BattleHud::running())
                h->coinsPaid(enemy->convertToWorldSpace(enemy->getEnemyPosition()), coins);
            log("LevelWeight: %f, EnemyWeight: %f", static_cast<double>(weightRemaining),
                static_cast<double>(weight));
            log("activeEnemies : %d", active);
        }
        // The state tests make each change happen once. Calling attack on every frame in reach
        // would set the strike counter back to zero each time, and no strike would land.
        const float x = enemy->getPositionX();
        if (wall->withinReach(x) && enemy->getState() == Enemy::MOVING) enemy->attack(wall.get());
        if (wall->pastRetreatLine(x) && enemy->getState() == Enemy::ATTACKING) enemy->move();
    }
    return active;
}

// The boss's death is looked for before it is stepped and shot at, so an arrow that kills it ends
// the battle in a later frame.
void DefenderMain::loopMasquerade(float dt) {
    if (!boss) return;
    if (boss->isDead()) {
        gameOver(true);
        return;
    }
    boss->update(dt);
    // The boss books no coins, weight or kill.
    hitWithArrows(boss.get(), Enemy::MOVING, Enemy::ATTACKING);
    if (wall->withinReach(boss->getPositionX()) && boss->getState() == Enemy::MOVING)
        boss->attack(wall.get());
}

// Retires at most one arrow per call; a second one that left in the same frame is caught in the
// next. Shots aim at x 2020, past the limit of 2000, so an arrow crosses the edge before its
// flight ends.
void DefenderMain::loopThroughAllProjectiles(float) {
    for (Projectile* arrow : projectiles) {
        // Only arrows in flight: a retired arrow parks below the field and must not hide the
        // arrows behind it in the pool from this test.
        if (arrow->getState() != PROJECTILE_FLYING) continue;
        const Vec2 p = arrow->getPosition();
        if (p.x > kFieldRight || p.y < 0 || p.y > kFieldTop) {
            arrow->impact();
            arrow->stopAllActions();
            return;
        }
    }
}

// Fires at the latest touch point, for taps and for the drag timer alike. With no arrow to give,
// nothing is counted, turned or played.
void DefenderMain::fireWeapon(float) {
    Projectile* arrow = weapon.fire();
    if (!arrow) return;
    ++shotsFired_;
    const Vec2 target = getStraightLinePoints(arrow->getPosition(), touchLocation);
    arrow->rotateNodeToPoint(target);
    if (bow && bowTurn_) {
        // The arrow must be turned first, since the bow copies its rotation. Setting the kept
        // action anew and replaying it avoids making one for each shot.
        bowTurn_->init(0.1f, arrow->getRotation());
        replayAction(bow.get(), bowTurn_.get());
    }
    arrow->flyTo(getStraightLinePoints(arrow->getPosition(), touchLocation));
    playEffect(kArrowSound);
}

Vec2 DefenderMain::getStraightLinePoints(Vec2 from, Vec2 to) const {
    // Handled apart because the slope below would divide by zero.
    if (to.x == from.x) {
        // Straight up or down through the touched point, on past the field so the arrow is
        // retired as it leaves; the bow's own point fires straight ahead.
        if (to.y > from.y) return {from.x, from.y + kAimX};
        if (to.y < from.y) return {from.x, from.y - kAimX};
        return {kAimX, from.y};
    }
    // The line through both points, carried on to x = kAimX. From (100, 500) through (600, 750)
    // the slope is 0.5 and the line meets x = 0 at 450, so the target is (2020, 1460).
    const float m = (to.y - from.y) / (to.x - from.x);
    return {kAimX, m * kAimX + (from.y - m * from.x)};
}

// update adds one to the counter each frame: after a tap's shot, a new tap is refused at 14 and
// fires at 15. It starts at 30, so the first tap need not wait. Returning true takes the touch
// even when no shot is fired, so that its moves and its end arrive here.
bool DefenderMain::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touch->getLocation();
    if (framesSinceShot > kTapCadenceFrames && !gameEnded) {
        framesSinceShot = 0;
        fireWeapon(1.0f);
    }
    return true;
}

// Moves come in quick succession, so the timer is started only when it is not running; restarting
// it would put off the next shot each time. Each shot reads the newest touch point, so the aim
// follows the finger.
void DefenderMain::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touch->getLocation();
    if (fireSelector && !isScheduled(kDragShotTimer))
        schedule(fireSelector, kDragShotSeconds, kDragShotTimer);
}

void DefenderMain::onTouchEnded(Touch*, Event*) {
    log("onTouchEnded Called...");
    if (isScheduled(kDragShotTimer)) unschedule(kDragShotTimer);
}

void DefenderMain::onTouchCancelled(Touch*, Event*) {}

// The HUD's toggle stops or restarts the level, this node, the sound, the children and the
// enemies' skeletons. On the way off the stage only the base class acts, and the paused flag stays
// as it was.
void DefenderMain::pause(bool p) {
    if (leavingStage_) {
        GameWave::pause(p);
        return;
    }
    paused = p;
    AudioEngine* audio = AudioEngine::getInstance();
    if (p) {
        if (presentLevel) presentLevel->pause();
        Node::pause(false);
        audio->pauseBackgroundMusic();
        audio->pauseAllEffects();
    } else {
        if (presentLevel) presentLevel->start();
        Node::resume(false);
        audio->resumeBackgroundMusic();
        audio->resumeAllEffects();
    }
    for (Node* child : getChildren()) {
        if (p)
            child->pause();
        else
            child->resume();
    }
    // The skeletons are children of the enemies, one level below the nodes paused in the loop
    // above, so they need their own call.
    pauseEnemyActions(p);
}

void DefenderMain::pauseEnemyActions(bool p) {
    for (Enemy* e : enemies) {
        if (p)
            e->pauseActions();
        else
            e->resumeActions();
    }
    if (boss) {
        if (p)
            boss->pauseActions();
        else
            boss->resumeActions();
    }
}

// Setting gameEnded first turns away further taps and a later leaveBattle. Stopping the update
// keeps the next frame from ending the battle again.
void DefenderMain::gameOver(bool won) {
    log("GameOver is being called");
    gameEnded = true;
    unscheduleUpdate();
    unschedule(kWavesTimer);
    AudioEngine::getInstance()->stopBackgroundMusic();
    pauseEnemyActions(true);
    Ledger::BattleEnd end;
    end.won = won;
    end.kills = kills;
    end.level = presentLevel.get();
    end.levelCode = levelCode_;
    // The battle also counts as lost when there is no wall at all; both wall figures are then 0.
    end.wallLife = getGameWallMeter();
    end.wallFullLife = wall ? wall->getFullLife() : 0;
    // Must come before the HUD is told, because victory shows the payout that the ledger returns.
    const VictoryPayout paid = game_.ledger().endBattle(end);
    log("Should show Game Over");
    AdsPlugin::getInstance()->show(kAdName);
    if (won) {
        playEffect(kVictorySound);
        if (BattleHud* h = BattleHud::running()) h->victory(paid);
    } else {
        playEffect(kLoseSound);
        if (BattleHud* h = BattleHud::running()) h->breach();
    }
}

bool DefenderMain::hasProgress() const {
    return armed_ && !gameEnded && (spawnedWeight > 0 || shotsFired_ > 0 || kills > 0);
}

// The two flags keep the kills from being booked twice, by a second call or after endBattle.
// gameEnded stays false, so a battle that was left can be told from one that was decided.
void DefenderMain::leaveBattle() {
    if (gameEnded || left_) return;
    left_ = true;
    log("DefenderMain: the battle is left before its end");
    unscheduleUpdate();
    unschedule(kWavesTimer);
    pauseEnemyActions(true);
    game_.ledger().leaveBattle(kills, presentLevel.get());
}

void DefenderMain::replayGame() {
    if (!wall) return;
    wall->setLifeMeter(kReplayWallLife);
    // The HUD takes a percentage, while the life set above is in the wall's own points.
    if (BattleHud* h = BattleHud::running()) h->setWallPercentage(wall->getLifePercentage());
}

float DefenderMain::getGameWallMeter() const {
    return wall ? wall->getLifeMeter() : 0;
}

Node* DefenderMain::createGameScene() {
    Node* node = ui::LayoutLoader::createNode("res/DefenderMain.csb");
    if (!node) log("%s", "couldnt load csb");
    return node;
}

// --- power-ups -------------------------------------------------------------------------------------

int DefenderMain::getPowerUpgradeRange(int upgradeIndex) {
    const auto& range = Tuning::current().powerUps.range;
    const int r = Tuning::rung(upgradeIndex);
    // Off the ladder (never stored: the save's reader keeps to it), the top rung's range.
    return range[static_cast<std::size_t>(r >= 0 ? r : Tuning::kRungs - 1)];
}

// Frozen, bewitched, dying and dead enemies are passed over. This matters for Enemy::freeze: a
// second freeze would save FREEZE as the state to go back to, and the thaw would not free the
// enemy. An enemy exactly at the range's edge is in.
const std::vector<Enemy*>& DefenderMain::enemiesInRangeOfPoint(Vec2 point, int range) {
    log("get range of point");
    inRange_.clear();
    const float reach = static_cast<float>(range);
    for (Enemy* e : enemies) {
        const int state = e->getState();
        if ((state == Enemy::MOVING || state == Enemy::ATTACKING) &&
            e->getPosition().distance(point) <= reach)
            inRange_.push_back(e);
    }
    if (boss && boss->getPosition().distance(point) <= reach) inRange_.push_back(boss.get());
    return inRange_;
}

// The ghost appears even when nobody is in range. The targets are the shared list of
// enemiesInRangeOfPoint, so the loop must not call that method again.
void DefenderMain::firePowerUp(Vec2 point, PowerUpType type) {
    if (type == IDOL) {
        playEffect(kGhostSound);
        if (defender && ghostFade_) {
            // The last fade left the ghost invisible, so its opacity is set again before the
            // replay.
            defender->setOpacity(127);
            defender->setPosition(point);
            replayAction(defender.get(), ghostFade_.get());
        }
    }
    GameManager::Entities* entities = &game_.upgrades();
    const int range = getPowerUpgradeRange(entities->getUpgradeIndex(entities->getPowerUpString(type)));
    const std::vector<Enemy*>& targets = enemiesInRangeOfPoint(point, range);
    log("Number of enemies in range %d", static_cast<int>(targets.size()));
    for (Enemy* e : targets) {
        // Tested before the type, so each power-up only throws the boss back and does not kill,
        // bewitch or freeze it.
        if (e->isBoss()) {
            e->flyBack();
        } else if (type == IDOL) {
            log("called firepowerup...");
            e->bewitched();
        } else if (type == FIREBALL || type == LIGHTNING) {
            // A strike kills but books nothing: no coins, no weight, no kill.
            e->hit(Tuning::current().powerUps.strikeDamage);
            activeEnemies -= 1;
        } else {
            e->freeze();
        }
    }
}

void DefenderMain::alert(float) {
    if (!bossCalled) return;
    if (BattleHud* h = BattleHud::running()) h->incoming();
}
