/*
 * Checks which enemies come, when and where. The battle calls getWaves every six seconds; each
 * call moves one slot along the level's row of the schedule and runs that slot's formation, which
 * takes dead enemies from a pool of fifteen and sets them walking. Some tests let the frames run
 * and wait for the spawner's log lines, others call getWaves or a formation directly and look at
 * the field before anything has moved. The active count, the spawned weight and the weight
 * remaining decide whether a call brings anyone, so the tests set them by hand to reach the
 * limits.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "BattleFixture.h"
#include "common/Tuning.h"

using engine::Vec2;

namespace {
using Points = std::vector<std::pair<float, float>>;

// Lists only the walking enemies. The result is sorted by x, then y, so a comparison does not
// depend on which pool slots a formation used.
Points activePoints(const DefenderMain& b) {
    Points out;
    for (Enemy* e : b.getEnemies())
        if (e->getState() == Enemy::MOVING) out.emplace_back(e->getPositionX(), e->getPositionY());
    std::sort(out.begin(), out.end());
    return out;
}

Points sorted(Points p) {
    std::sort(p.begin(), p.end());
    return p;
}
}  // namespace

class Waves : public BattleTest {
protected:
    // Runs frame by frame until the spawner has been called `calls` times in all.
    void untilWaveCall(int calls) {
        // Calls are 360 frames apart, so 400 for each leaves room for the arming. The log's count
        // is a running total: waiting for call 2 after call 1 means waiting for one more.
        ASSERT_TRUE(runUntil([&] { return h_.log().count("getWaves called...") >= calls; }, 400 * calls));
    }
};

TEST_F(Waves, LevelSixOpensWithTheWedgeOfFive) {
    start(1, 6);
    untilWaveCall(1);
    EXPECT_TRUE(h_.log().contains("wave_e called..."));
    EXPECT_EQ(activePoints(*battle_),
              sorted({{1645, 216}, {1795, 324}, {1945, 432}, {1945, 540}, {1795, 648}}));
    // Five come because the level is above 4; up to level 4 a formation has three.
    EXPECT_FLOAT_EQ(battle_->getActiveEnemies(), 5);
}

TEST_F(Waves, TheFirstCallComesSixSecondsAfterArming) {
    start(1, 1, false);
    ASSERT_TRUE(runUntil([&] { return battle_->isArmed(); }, 20));
    // 359 frames is one short of six seconds at 60 frames a second; the single frame after it must
    // bring the call.
    h_.frames(359);
    EXPECT_EQ(h_.log().count("getWaves called..."), 0);
    h_.frames(1);
    EXPECT_EQ(h_.log().count("getWaves called..."), 1);
    h_.frames(360);
    EXPECT_EQ(h_.log().count("getWaves called..."), 2);
}

TEST_F(Waves, WorldTwoLevelOneSendsOneThenAColumnOfThree) {
    start(2, 1);
    untilWaveCall(1);
    EXPECT_TRUE(h_.log().contains("wave_a called..."));
    Points first = activePoints(*battle_);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0].first, 2020);
    // The height in tenths of the 1080-high field. The single enemy may come in anywhere from 2 to
    // 7 tenths, y 216 to 756, with a little room for rounding.
    const float tenths = first[0].second / 108;
    EXPECT_TRUE(tenths >= 1.999f && tenths <= 7.001f) << first[0].second;
    untilWaveCall(2);
    EXPECT_TRUE(h_.log().contains("wave_b called..."));
    // The first call's single enemy writes no such line, so all three belong to the column.
    EXPECT_EQ(h_.log().count("Dead enemy gotten"), 3);
    Points all = activePoints(*battle_);
    Points column;
    // The run stops on the frame of the call, so the column still stands at exactly 2020, while
    // the first enemy has walked away from there for six seconds.
    for (auto& p : all)
        if (p.first == 2020) column.push_back(p);
    EXPECT_EQ(column, sorted({{2020, 324}, {2020, 432}, {2020, 540}}));
}

TEST_F(Waves, EachLevelFollowsItsRowOfTheScheduleAndWrapsAfterTen) {
    // The empty first entry lets the schedule's numbers, 1 to 5, index the names directly.
    const char* names[] = {"",
                           "wave_a called...",
                           "wave_b called...",
                           "wave_c called...",
                           "wave_d called...",
                           "wave_e called..."};
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        engine::Director::getInstance()->reset();
        // Progress left by the pass before must not carry over into the next level's start.
        for (int l = 1; l <= 10; ++l) levelAt(1, l)->setCompleted(false);
        start(1, level, true, false);
        // Drops what starting the battle logged, so only the eleven calls below are counted.
        h_.log().clear();
        for (int call = 0; call < 11; ++call) {
            battle_->getWaves(0);
            // The eleventh call, number 10, is back at slot 0.
            EXPECT_EQ(battle_->getWaveSlot(), call % 10);
            // Park whoever came, so the caps never stop a call from showing its formation.
            for (Enemy* e : battle_->getEnemies()) e->hide(0);
            // The caps are tested against this count and not against the enemies on the field, so
            // it has to be cleared as well.
            battle_->setActiveEnemies(0);
        }
        std::vector<std::string> seen;
        for (const std::string& line : h_.log().lines())
            for (int f = 1; f <= 5; ++f)
                if (line == names[f]) seen.push_back(line);
        ASSERT_EQ(seen.size(), 11u);
        // The lines are matched to the calls by their order, so a call that logged no formation
        // would shift all the later ones; the size check before this rules that out.
        for (int call = 0; call < 11; ++call)
            EXPECT_EQ(seen[static_cast<std::size_t>(call)],
                      names[Tuning::current().waves.formations[static_cast<std::size_t>(level - 1)]
                                                              [static_cast<std::size_t>(call % 10)]])
                << "call " << call;
    }
}

TEST_F(Waves, FormationsPlaceTheirEnemiesByTheTable) {
    // The flag asks for five enemies instead of three. Formation 5 is formation 3 mirrored about x
    // = 2020: 2095, 2245 and 2395 become 1945, 1795 and 1645. Formation 4 is a row at one height,
    // 200 apart.
    struct Case {
        int formation;
        bool flag;
        Points points;
    } cases[] = {
        {2, false, {{2020, 324}, {2020, 432}, {2020, 540}}},
        {3, false, {{2245, 324}, {2095, 432}, {2095, 540}}},
        {4, false, {{2020, 432}, {2220, 432}, {2420, 432}}},
        {5, false, {{1795, 324}, {1945, 432}, {1945, 540}}},
        {2, true, {{2020, 216}, {2020, 324}, {2020, 432}, {2020, 540}, {2020, 648}}},
        {3, true, {{2395, 216}, {2245, 324}, {2095, 432}, {2095, 540}, {2245, 648}}},
        {4, true, {{2020, 432}, {2220, 432}, {2420, 432}, {2620, 432}, {2820, 432}}},
        {5, true, {{1645, 216}, {1795, 324}, {1945, 432}, {1945, 540}, {1795, 648}}},
    };
    start(1, 1, true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formation * 10 + c.flag);
        for (Enemy* e : battle_->getEnemies()) e->hide(0);
        battle_->setActiveEnemies(0);
        switch (c.formation) {
            case 2: battle_->wave_b(c.flag); break;
            case 3: battle_->wave_c(c.flag); break;
            case 4: battle_->wave_d(c.flag); break;
            case 5: battle_->wave_e(c.flag); break;
        }
        // No frame runs between the formation and this check, so the enemies are still exactly
        // where they were placed.
        EXPECT_EQ(activePoints(*battle_), sorted(c.points));
        EXPECT_FLOAT_EQ(battle_->getActiveEnemies(), static_cast<float>(c.points.size()));
        // Lower enemies are drawn in front.
        for (Enemy* e : battle_->getEnemies()) {
            if (e->getState() == Enemy::MOVING) {
                // 0.2 of the height is depth -2, 0.6 is -6.
                EXPECT_EQ(e->getLocalZOrder(), -std::lround(e->getPositionY() / 108));
            }
        }
    }
}

TEST_F(Waves, CapsAreTestedOnceBeforeTheFirstEnemy) {
    struct Case {
        int level;
        float active;
        int formation;  // 1 = wave_a, 2 = wave_b
        int spawned;
    } cases[] = {
        {4, 5, 2, 3},                 // below the cap of 6: the whole column, past the cap
        {4, 6, 2, 0},                 // at the cap
        {5, 7, 2, 5},                 // level 5: cap 8, columns of 5
        {5, 8, 2, 0},  {8, 9, 2, 5},  // level 8: cap 10
        {4, 10, 1, 1},                // the single spawn only stops at 11, whatever the level's cap
        {4, 11, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level * 100 + static_cast<int>(c.active));
        engine::Director::getInstance()->reset();
        for (int l = 1; l <= 10; ++l) levelAt(1, l)->setCompleted(false);
        start(1, c.level, true, false);
        // Only the number is set and the field stays empty, which leaves the whole pool free: a
        // call that brings nobody was stopped by the cap.
        battle_->setActiveEnemies(c.active);
        if (c.formation == 1)
            battle_->wave_a();
        else
            battle_->wave_b(c.level > 4);
        // With 5 active at level 4 the test passes once and the whole column comes, ending at 8
        // although the cap is 6.
        EXPECT_FLOAT_EQ(battle_->getActiveEnemies(), c.active + static_cast<float>(c.spawned));
        EXPECT_EQ(static_cast<int>(activePoints(*battle_).size()), c.spawned);
        EXPECT_EQ(battle_->getMaxActiveEnemies(), c.level <= 4 ? 6 : (c.level <= 7 ? 8 : 10));
    }
}

TEST_F(Waves, AFormationStopsWhenNoEnemyIsLeftInThePool) {
    start(1, 1, true, false);
    // Fourteen of the fifteen are taken. Bringing them in this way leaves the active count at 0,
    // so the cap of 6 does not stop the call below.
    for (std::size_t i = 0; i < 14; ++i) bringIn(i, {1500, 300});
    battle_->wave_b(false);
    EXPECT_EQ(h_.log().count("Dead enemy gotten"), 1);
    EXPECT_FLOAT_EQ(battle_->getActiveEnemies(), 1);
    // Only one enemy counts as active, so it is the empty pool and not the cap that stops this
    // call.
    battle_->wave_b(false);
    EXPECT_EQ(h_.log().count("Dead enemy gotten"), 1);
}

TEST_F(Waves, SpawningStopsOnceTheArrowKillsHaveMetTheDifficulty) {
    start(1, 1, true, false);
    // Both conditions are met: the level's whole difficulty of 20 has been spawned and no weight
    // remains to be killed.
    battle_->setSpawnedWeight(20);
    battle_->setWeightRemaining(0);
    battle_->getWaves(0);
    EXPECT_TRUE(h_.log().contains(
        "Totalweight exceeds leveldifficulty and weight is less than 0,no enemies displayed"));
    EXPECT_TRUE(activePoints(*battle_).empty());
    // The slot has not moved from its starting value of -1, so a refused call uses up no place in
    // the schedule.
    EXPECT_EQ(battle_->getWaveSlot(), -1);
    // More spawned than the difficulty is not enough on its own: waves go on until the kills do.
    battle_->setSpawnedWeight(40);
    battle_->setWeightRemaining(3);
    battle_->getWaves(0);
    EXPECT_EQ(battle_->getWaveSlot(), 0);
    // One enemy of weight 1 came: 40 + 1.
    EXPECT_FLOAT_EQ(battle_->getSpawnedWeight(), 41);
}

TEST_F(Waves, ThePoolHasFiveOfEachBaseTypeAndTheLevelsBoss) {
    struct Case {
        int world, level;
        int base[3];
        int bigGuy;      // 0: none
        int masquerade;  // 0: none
    } cases[] = {{1, 1, {1, 2, 3}, 0, 0},   {1, 4, {1, 2, 3}, 13, 0},     {2, 7, {4, 5, 6}, 14, 0},
                 {1, 10, {1, 2, 3}, 0, 17}, {4, 10, {10, 11, 12}, 0, 20}, {3, 5, {7, 8, 9}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world * 100 + c.level);
        engine::Director::getInstance()->reset();
        // The cases jump between worlds, so the progress of all forty levels is cleared and not
        // just that of one world.
        for (int w = 1; w <= 4; ++w)
            for (int l = 1; l <= 10; ++l) levelAt(w, l)->setCompleted(false);
        start(c.world, c.level, true, false);
        const auto& pool = battle_->getEnemies();
        ASSERT_EQ(pool.size(), 15u);
        for (std::size_t i = 0; i < 15; ++i) {
            // The pool is filled in blocks of five: slots 0 to 4 hold the first type, 5 to 9 the
            // second and 10 to 14 the third.
            EXPECT_EQ(pool[i]->getType(), c.base[i / 5]);
            EXPECT_EQ(pool[i]->getState(), Enemy::DEAD);
            EXPECT_EQ(pool[i]->getPosition(), Vec2(-500, -500));
        }
        if (c.bigGuy) {
            ASSERT_NE(battle_->getBigGuy(), nullptr);
            EXPECT_EQ(battle_->getBigGuy()->getType(), c.bigGuy);
            // The big guy waits at another spot than the pool and the boss, below the field near
            // its far edge.
            EXPECT_EQ(battle_->getBigGuy()->getPosition(), Vec2(2000, -500));
        } else {
            EXPECT_EQ(battle_->getBigGuy(), nullptr);
        }
        if (c.masquerade) {
            ASSERT_NE(battle_->getBoss(), nullptr);
            EXPECT_EQ(battle_->getBoss()->getType(), c.masquerade);
            EXPECT_EQ(battle_->getBoss()->getPosition(), Vec2(-500, -500));
        } else {
            EXPECT_EQ(battle_->getBoss(), nullptr);
        }
    }
}
