/*
 * Drops power-ups on enemies placed by hand and checks who is reached, what happens to them and
 * what the battle books for it. Reach comes from the upgrade index, the enemies in reach are
 * picked by state and distance, and bosses react differently from regulars. The second half drives
 * the screen shake alone on a bare node, where overlapping and replayed shakes share one position
 * and must still bring it home. Frame counts there assume 60 frames a second.
 */
#include "BattleFixture.h"
#include "battle/Shake.h"
#include "economy/GameManager.h"
#include "engine/action/ActionReplay.h"

using engine::Vec2;

class PowerUps : public BattleTest {
protected:
    // A bare node in a running scene of its own, for a shake to move about.
    engine::Node* nodeOnStage() {
        // Several calls in one test are fine: the first runs the scene, later ones replace it. The
        // frame at the end puts the new scene on stage before the caller starts counting frames.
        auto* node = engine::Node::create();
        auto* scene = engine::Scene::create();
        scene->addChild(node);
        if (engine::Director::getInstance()->getRunningScene())
            engine::Director::getInstance()->replaceScene(scene);
        else
            engine::Director::getInstance()->runWithScene(scene);
        h_.frames(1);
        return node;
    }
};

// From index 10 to 50 the reach is 200 plus 100 for each step of ten. The indices tested outside
// that span, 0 included, fall back to 150, which is less than the lowest upgrade gives.
TEST_F(PowerUps, RangeGrowsWithTheUpgradeIndex) {
    struct Case {
        int index, range;
    } cases[] = {{10, 200}, {20, 300}, {30, 400}, {40, 500}, {50, 600}, {60, 150}, {80, 150}, {0, 150}};
    for (const Case& c : cases) EXPECT_EQ(DefenderMain::getPowerUpgradeRange(c.index), c.range) << c.index;
}

TEST_F(PowerUps, OnlyMovingAndAttackingEnemiesWithinRangeAreTaken) {
    start(1, 1, true, false);
    const Vec2 drop{1000, 400};
    // The limit is inclusive: a distance equal to the range still counts.
    Enemy* atEdge = bringIn(0, {1200, 400});  // exactly 200 away
    Enemy* inside = bringIn(1, {1000, 201});  // 199 away
    Enemy* far = bringIn(2, {1000, 601.5f});  // 201.5 away
    Enemy* attacking = bringIn(3, {900, 400});
    attacking->attack(battle_->getWall());
    // Frozen and dying enemies stand well within 200 of the drop, so only their state can keep
    // them out.
    Enemy* frozen = bringIn(4, {1000, 450});
    frozen->freeze();
    Enemy* dying = bringIn(5, {1050, 400});
    dying->die();
    const std::vector<Enemy*>& in = battle_->enemiesInRangeOfPoint(drop, 200);
    std::vector<Enemy*> expected = {atEdge, inside, attacking};
    // Comparing whole vectors also fixes the order, which follows the enemies' slots and not their
    // distance.
    EXPECT_EQ(in, expected);
    EXPECT_TRUE(h_.log().contains("get range of point"));
    EXPECT_EQ(std::count(in.begin(), in.end(), far), 0);
}

TEST_F(PowerUps, IceFreezesTheEnemiesInRangeForFifteenSeconds) {
    start(1, 1, true, false);
    Enemy* near = bringIn(0, {1100, 400});
    // This one is 500 from the drop, beyond the 200 that an upgrade index of 10 reaches.
    Enemy* far = bringIn(1, {1500, 400});
    battle_->firePowerUp({1000, 400}, ICE);
    EXPECT_TRUE(h_.log().contains("Number of enemies in range 1"));
    EXPECT_EQ(near->getState(), Enemy::FREEZE);
    EXPECT_EQ(far->getState(), Enemy::MOVING);
    h_.seconds(15);
    EXPECT_EQ(near->getState(), Enemy::MOVING);
}

TEST_F(PowerUps, AnUpgradedPowerUpReachesFurther) {
    h_.game().upgrades().upgrade("ice");
    h_.game().upgrades().upgrade("ice");  // index 30: 400
    start(1, 1, true, false);
    // The distance is 350, which one upgrade (300) would miss and two (400) cover.
    Enemy* e = bringIn(0, {1350, 400});
    battle_->firePowerUp({1000, 400}, ICE);
    EXPECT_EQ(e->getState(), Enemy::FREEZE);
}

TEST_F(PowerUps, AStrikeKillsEveryRegularInRangeAndBooksNothing) {
    for (PowerUpType type : {FIREBALL, LIGHTNING}) {
        SCOPED_TRACE(type);
        engine::Director::getInstance()->reset();
        start(1, 1, true, false);
        const int coinsBefore = coins();
        // The farthest of the four is about 112 from the drop, and the one outside about 502, so
        // the 200 reach separates them clearly.
        std::vector<Enemy*> four = {bringIn(0, {1000, 300}), bringIn(5, {1050, 350}), bringIn(10, {950, 420}),
                                    bringIn(11, {1100, 300})};
        Enemy* outside = bringIn(12, {1500, 300});
        h_.frames(1);  // the step counts five active
        ASSERT_FLOAT_EQ(battle_->getActiveEnemies(), 5);
        battle_->firePowerUp({1000, 350}, type);
        for (Enemy* e : four) EXPECT_EQ(e->getState(), Enemy::LIFELESS);
        EXPECT_EQ(outside->getState(), Enemy::MOVING);
        // The strike takes its four victims off the count itself, 5 - 4 = 1, without waiting for a
        // step. The next step counts the field afresh and gets 5 again, because dying enemies are
        // still on it.
        EXPECT_FLOAT_EQ(battle_->getActiveEnemies(), 1) << "dropped at once";
        h_.frames(1);
        EXPECT_FLOAT_EQ(battle_->getActiveEnemies(), 5) << "the dying still count until they are hidden";
        h_.seconds(2.5f);
        EXPECT_FLOAT_EQ(battle_->getActiveEnemies(), 1);
        EXPECT_EQ(coins(), coinsBefore);
        EXPECT_EQ(battle_->getKills(), 0);
        // The weight stays at its full 20: enemies killed by a strike bring the level no nearer to
        // its end.
        EXPECT_FLOAT_EQ(battle_->getWeightRemaining(), 20);
        for (Enemy* e : four) e->hide(0);
    }
}

TEST_F(PowerUps, TheIdolTurnsAttackersRoundAndShowsTheGhost) {
    start(1, 1, true, false);
    Enemy* e = bringIn(0, {150, 400});
    h_.frames(1);
    // At x = 150 the enemy is close enough to the wall to begin attacking within a single step.
    ASSERT_EQ(e->getState(), Enemy::ATTACKING);
    const float x = e->getPositionX();
    battle_->firePowerUp({200, 400}, IDOL);
    EXPECT_EQ(effects("sound/ghostsound.aac"), 1);
    EXPECT_TRUE(h_.log().contains("called firepowerup..."));
    EXPECT_EQ(e->getState(), Enemy::BEWITCHED);
    h_.frames(1);
    EXPECT_FLOAT_EQ(e->getPositionX(), x + 9);  // type 1 walks 3 a frame; bewitched, thrice that
    // From 150 to 2020 at 9 a frame takes about 208 frames, so 400 is ample.
    ASSERT_TRUE(runUntil([&] { return e->getState() == Enemy::LIFELESS; }, 400));
    // A bewitched enemy dies on walking out past the right edge, and that death is not booked as a
    // kill.
    EXPECT_GE(e->getPositionX(), 2020);
    EXPECT_EQ(battle_->getKills(), 0);
}

TEST_F(PowerUps, TheGhostShowsWhereTheIdolFellAndFadesFromThreeToFourAndAHalfSeconds) {
    start(1, 1, true, false);
    engine::SkeletonAnimation* ghost = battle_->getDefender();
    if (!ghost) GTEST_SKIP() << "no defender skeleton among the resources";
    // The ghost waits far off the screen until an idol is dropped.
    EXPECT_EQ(ghost->getPosition(), Vec2(-500, -500));
    battle_->firePowerUp({800, 300}, IDOL);
    EXPECT_TRUE(h_.log().contains("Number of enemies in range 0"));
    EXPECT_EQ(effects("sound/ghostsound.aac"), 1);
    EXPECT_EQ(ghost->getPosition(), Vec2(800, 300));
    EXPECT_EQ(ghost->getOpacity(), 127);
    h_.seconds(3);
    EXPECT_EQ(ghost->getOpacity(), 127);
    // Now 3.75 s in, halfway through the fade, so the ghost must be partly transparent: neither at
    // its starting 127 nor gone.
    h_.seconds(0.75f);
    EXPECT_LT(ghost->getOpacity(), 127);
    EXPECT_GT(ghost->getOpacity(), 0);
    h_.seconds(0.8f);
    EXPECT_EQ(ghost->getOpacity(), 0);
}

TEST_F(PowerUps, BossesAreKnockedBackInsteadOfSufferingThePowerUp) {
    for (PowerUpType type : {ICE, FIREBALL, LIGHTNING, IDOL}) {
        SCOPED_TRACE(type);
        engine::Director::getInstance()->reset();
        start(1, 4, true, false);
        // Called directly, this brings the boss out without clearing the field or sitting through
        // the delay.
        battle_->wave_boss(0);  // the big guy becomes the boss
        Enemy* boss = battle_->getBoss();
        ASSERT_EQ(boss, battle_->getBigGuy());
        // Only 50 from the drop, so the boss is certainly in reach and any lack of effect is due
        // to its being a boss.
        boss->setPosition(150, 432);
        boss->attack(battle_->getWall());
        battle_->firePowerUp({200, 432}, type);
        EXPECT_EQ(boss->getState(), Enemy::ATTACKING) << "the state is left alone";
        EXPECT_FLOAT_EQ(boss->getLifeMeter(), 550);
        // Slightly over half a second, by which time the boss is back at the right edge.
        h_.frames(31);
        EXPECT_FLOAT_EQ(boss->getPositionX(), 2020);
        const float y = boss->getPositionY();
        // The boss lands on one of six rows, 108 apart: 216, 324, 432, 540, 648 or 756. The row is
        // not fixed in advance, hence the test for a multiple instead of a value.
        EXPECT_TRUE(std::abs(y / 108 - std::round(y / 108)) < 1e-3 && y >= 216 && y <= 756) << y;
        EXPECT_EQ(boss->getState(), Enemy::ATTACKING);
        // That makes 37 frames in all, one more than the 36 in 0.6 s. Until then the boss still
        // counts as attacking although it has left the wall.
        h_.frames(6);
        EXPECT_EQ(boss->getState(), Enemy::MOVING) << "walking again 0.6 s later";
    }
}

TEST_F(PowerUps, TheWaitingMasqueradeIsOutOfReach) {
    start(1, 10, true, false);
    ASSERT_NE(battle_->getBoss(), nullptr);
    // Four upgrades take the index from 10 to 50. The boss waits at (-500, -500), about 707 from
    // the drop, so even a reach of 600 falls short.
    for (int i = 0; i < 4; ++i) h_.game().upgrades().upgrade("fireball");  // 600, the longest reach
    battle_->firePowerUp({0, 0}, FIREBALL);
    EXPECT_TRUE(h_.log().contains("Number of enemies in range 0"));
    EXPECT_EQ(battle_->getBoss()->getPosition(), Vec2(-500, -500));
}

TEST_F(PowerUps, AShakeJumpsAboutWithinItsStrengthAndComesBackHome) {
    struct Case {
        Vec2 home;
        // The second home is chosen to tell the two centres apart: its y of 40 lies beyond the
        // strength of 30, so a shake around the home would break the bounds below.
        float duration, strength;
    } cases[] = {{{0, 0}, 0.25f, 20}, {{30, 40}, 0.45f, 30}};
    for (const Case& c : cases) {
        engine::Node* node = nodeOnStage();
        node->setPosition(c.home);
        node->runAction(Shake::actionWithDuration(c.duration, c.strength));
        const int frames = static_cast<int>(c.duration * 60);
        int moved = 0;
        for (int i = 0; i < frames; ++i) {
            h_.frames(1);
            Vec2 p = node->getPosition();
            if (p != c.home) ++moved;
            EXPECT_LE(std::abs(p.x), c.strength);  // absolute: around the origin, not the home
            EXPECT_LE(std::abs(p.y), c.strength);
        }
        // A jump may happen to land on the home, so more than half of the frames is asked for, not
        // all of them.
        EXPECT_GT(moved, frames / 2);
        // The last jump may still be showing after the counted frames; one further frame puts the
        // node back.
        h_.frames(1);
        EXPECT_EQ(node->getPosition(), c.home);
    }
}

// Every pair of the battle's shakes (a boss's strike, the fireball's explosion, the lightning),
// the second started some frames into the first: the layer stays within the larger strength while
// they run and is at rest once both have stopped, whichever stops last.
TEST_F(PowerUps, OverlappingShakesLeaveTheLayerAtRest) {
    struct Kind {
        const char* name;
        float duration, strength;
    };
    const Kind strike{"strike", 0.25f, 20}, explosion{"explosion", 0.45f, 30},
        lightning{"lightning", 0.65f, 30};
    // The strike lasts 15 frames, the explosion 27 and the lightning 39. Offsets are picked around
    // those ends: 14 and 38 start the second shake one frame before the first stops, 15 just as it
    // stops, and 0 starts both together.
    struct Case {
        Kind first, second;
        int offset;  // frames into the first shake when the second starts
    } cases[] = {
        {strike, explosion, 5},  {strike, lightning, 10},   {explosion, strike, 3},
        {explosion, strike, 20}, {explosion, lightning, 0}, {explosion, lightning, 12},
        {lightning, strike, 30}, {lightning, explosion, 1}, {lightning, explosion, 38},
        {strike, strike, 7},     {strike, lightning, 15},   {lightning, lightning, 20},
        {strike, explosion, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first.name) + " then " + c.second.name + " after " +
                     std::to_string(c.offset) + " frames");
        engine::Node* layer = nodeOnStage();
        layer->runAction(Shake::actionWithDuration(c.first.duration, c.first.strength));
        h_.frames(c.offset);
        layer->runAction(Shake::actionWithDuration(c.second.duration, c.second.strength));
        const float reach = std::max(c.first.strength, c.second.strength);
        // The longer of what is left of the first shake and the whole second one. Lightning
        // followed by an explosion after 1 frame gives max(38, 27) = 38.
        const int lastFrame = static_cast<int>(
            std::max(c.first.duration * 60 - static_cast<float>(c.offset), c.second.duration * 60));
        for (int i = 0; i < lastFrame; ++i) {
            h_.frames(1);
            EXPECT_LE(std::abs(layer->getPositionX()), reach);
            EXPECT_LE(std::abs(layer->getPositionY()), reach);
        }
        // Leaves time for both shakes to finish and be removed, so that the position read is the
        // resting one.
        h_.frames(2);
        EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(layer->getPosition(), Vec2(0, 0));
    }
}

// One shake object replayed while it runs (the boss's, at each strike) starts again from rest.
TEST_F(PowerUps, AShakeReplayedWhileItRunsComesHomeToo) {
    engine::Node* layer = nodeOnStage();
    // The reference held here keeps the shake alive between replays, whatever the layer does with
    // its own.
    engine::RefPtr<Shake> strike = Shake::actionWithDuration(0.25f, 20);
    auto* lightning = Shake::actionWithDuration(0.65f, 30);
    layer->runAction(lightning);
    for (int strikes = 0; strikes < 4; ++strikes) {
        // Six frames are fewer than the strike's 15, so from the second round on it is replayed in
        // mid-run. The last replay comes at frame 24 and ends around 39, just when the lightning
        // does.
        h_.frames(6);
        engine::replayAction(layer, strike.get());
    }
    h_.frames(60);
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0));
}

TEST_F(PowerUps, RangeRandomnessIsUniformOverTheInterval) {
    // A fixed seed makes the draws repeatable from run to run.
    srand48(7);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 2000; ++i) {
        float v = Shake::fgRangeRand(-20, 20);
        EXPECT_GE(v, -20);
        EXPECT_LT(v, 20);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Each outer unit is a fortieth of the interval, so 2000 even draws practically cannot miss
    // it; a narrower spread would.
    EXPECT_LT(lo, -19);
    EXPECT_GT(hi, 19);
}
