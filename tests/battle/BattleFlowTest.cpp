/*
 * Plays battles through the test harness frame by frame and checks how they arm, run, pause, end
 * and resume. Most tests start a level, then either let it run or force the remaining weight, the
 * active count or the wall meter to reach a turning point quickly. Outcomes are read from the
 * battle's getters, from the log and from recorded sounds and ad calls. Because checks count
 * frames and log lines, the order of forcing a value and stepping a frame matters throughout.
 */
#include "BattleFixture.h"
#include "app/GameScenes.h"
#include "common/SceneFactory.h"
#include "common/Util.h"
#include "engine/platform/AdsPlugin.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/LoadingBar.h"
#include "selfplay/AutoPlayer.h"

using engine::Vec2;

namespace {
// Reads the enemies themselves, so it can confirm independently what the active count claims. A
// dying enemy is not yet dead and makes this false.
bool allParked(const DefenderMain& b) {
    for (Enemy* e : b.getEnemies())
        if (!e->isDead()) return false;
    return true;
}
// Counts recorded calls of one operation for the game-over ad alone. When the plugin is not the
// desktop one it gives -1, so a check for one more call, or for exactly one, fails instead of
// passing unnoticed.
int adCalls(const std::string& operation) {
    auto* ads = dynamic_cast<engine::DesktopAdsPlugin*>(engine::AdsPlugin::getInstance());
    if (!ads) return -1;
    int n = 0;
    for (auto& c : ads->calls()) n += c.operation == operation && c.adName == "gameover_ad";
    return n;
}
}  // namespace

class BattleFlow : public BattleTest {};

TEST_F(BattleFlow, TheSceneHoldsTheBattleAndTheHudUnderTheirTags) {
    engine::Scene* scene = DefenderMain::createScene(h_.game());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getTag(), 5);
    EXPECT_NE(dynamic_cast<DefenderMain*>(scene->getChildByTag(1)), nullptr);
    EXPECT_NE(dynamic_cast<GameHUD*>(scene->getChildByTag(2)), nullptr);
    // The HUD has to join the scene after the battle, and arrival order is what records that.
    EXPECT_GT(scene->getChildByTag(2)->getOrderOfArrival(), scene->getChildByTag(1)->getOrderOfArrival());
}

TEST_F(BattleFlow, ArmingWaitsForTheEntranceThenSetsUpTheDefender) {
    // Taken before the start because caching happens during it; comparing with a baseline keeps
    // earlier calls out of the check.
    const int cachedBefore = adCalls("cache");
    start(1, 1, false);
    EXPECT_TRUE(h_.log().contains("Caching Admob Ads"));
    EXPECT_EQ(adCalls("cache"), cachedBefore + 1);
    EXPECT_FALSE(battle_->isArmed());
    // Arming falls exactly on the sixth frame: five frames are still too early, and one more is
    // enough.
    h_.frames(5);
    EXPECT_FALSE(battle_->isArmed());
    h_.frames(1);
    ASSERT_TRUE(battle_->isArmed());
    EXPECT_EQ(h_.audio().currentMusic(), "sound/gamebg.aac");
    EXPECT_EQ(battle_->getPresentLevel()->getState(), levels::Level::State::Running);
    EXPECT_EQ(battle_->getBow()->getPosition(), Vec2(0, 540));
    EXPECT_FLOAT_EQ(battle_->getBow()->getScale(), 0.5f);
    ASSERT_NE(battle_->getLoadingLayer(), nullptr);
    EXPECT_EQ(battle_->getLoadingLayer()->getLocalZOrder(), 50);
    EXPECT_TRUE(battle_->getLoadingLayer()->isVisible());
    // The loading layer is up when the battle arms and must have gone by itself four seconds
    // later.
    h_.seconds(4);
    EXPECT_FALSE(battle_->getLoadingLayer()->isVisible());
}

TEST_F(BattleFlow, LevelOneOneIsWonOneFrameAfterTheWeightIsMetAndTheFieldIsClear) {
    h_.playItself();
    start(1, 1);
    bool metAndClear = false;
    int framesAfter = -1;
    // The cap turns a battle that never ends into a failed assertion below instead of an endless
    // loop.
    for (int frame = 0; frame < 20000 && !battle_->isGameOver(); ++frame) {
        h_.frames(1);
        // Counting comes before detection, so the frame that meets both conditions sets 0 and the
        // following one makes it 1. Swapping the two blocks would count the detecting frame as
        // well.
        if (metAndClear) ++framesAfter;
        if (!metAndClear && battle_->getWeightRemaining() <= 0 && battle_->getActiveEnemies() <= 0) {
            metAndClear = true;
            EXPECT_TRUE(allParked(*battle_));
            // The step that brings the field to empty does not end the battle itself; the win is
            // declared on the next one.
            EXPECT_FALSE(battle_->isGameOver());
            framesAfter = 0;
        }
    }
    ASSERT_TRUE(battle_->isGameOver());
    EXPECT_EQ(framesAfter, 1);
    EXPECT_TRUE(h_.log().contains("Game is over you won"));
    EXPECT_TRUE(h_.log().contains("GameOver is being called"));
    EXPECT_TRUE(h_.log().contains("Should show Game Over"));
    EXPECT_TRUE(h_.log().containsSubstring("GameHUD: victory pays"));
    EXPECT_EQ(effects("sound/victorysound.aac"), 1);
    EXPECT_EQ(adCalls("show"), 1);
    EXPECT_TRUE(levelAt(1, 1)->isCompleted());
    EXPECT_EQ(battle_->getPresentLevel()->getState(), levels::Level::State::Ended);
    // The level's weight is 20 at 1 per enemy, so at least 20 must fall; enemies still on the
    // field when the weight runs out can push the count higher.
    EXPECT_GE(battle_->getKills(), 20);
    // Every enemy of this level weighs 1; the HUD's victory payout comes on top.
    EXPECT_EQ(coins(), 2 * battle_->getKills() + 11 * 25 + static_cast<int>(battle_->getGameWallMeter() / 2));
    EXPECT_EQ(h_.game().store().getCount(StoreEngine::kTotalKills), battle_->getKills());
    EXPECT_GT(battle_->getWall()->getLifeMeter(), 0);
    EXPECT_FALSE(h_.audio().isBackgroundMusicPlaying());
}

TEST_F(BattleFlow, AnUndefendedWallBreaksAndTheBattleIsLost) {
    start(1, 1);
    // Nothing plays for the defender here, so the enemies reach the wall unhindered.
    ASSERT_TRUE(runUntil([&] { return battle_->isGameOver(); }, 20000));
    EXPECT_EQ(battle_->getWall()->getState(), WALL_BROKEN);
    // A wall counts as broken with less than one point left, so the meter need not be exactly
    // zero.
    EXPECT_LT(battle_->getWall()->getLifeMeter(), 1);
    EXPECT_TRUE(h_.log().contains("GameOver is being called"));
    EXPECT_TRUE(h_.log().contains("Should show Game Over"));
    EXPECT_TRUE(h_.log().contains("GameHUD: breach"));
    EXPECT_FALSE(h_.log().contains("Game is over you won"));
    EXPECT_EQ(effects("sound/lose.aac"), 1);
    EXPECT_FALSE(levelAt(1, 1)->isCompleted());
    // The battle has stopped: nobody moves, nothing more spawns.
    std::vector<float> xs;
    for (Enemy* e : battle_->getEnemies()) xs.push_back(e->getPositionX());
    // The log keeps everything written so far, so only an unchanged count shows that no further
    // wave was asked for.
    const int calls = h_.log().count("getWaves called...");
    h_.seconds(7);
    // Exact equality is intended: positions that nobody touches cannot differ even by rounding.
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(battle_->getEnemies()[i]->getPositionX(), xs[i]);
    EXPECT_EQ(h_.log().count("getWaves called..."), calls);
    // Seven more seconds have run with the wall still broken, yet the ending was carried out only
    // once.
    EXPECT_EQ(h_.log().count("GameOver is being called"), 1);
}

// The bar under the level shows the share of the level's weight killed; a level a boss closes shows
// the boss at its end, dim until the boss is called and lit from then on.
TEST_F(BattleFlow, TheProgressBarFollowsTheWavesAndShowsTheBossAtTheEnd) {
    struct Case {
        int level;
        bool boss;
    } cases[] = {{3, false}, {4, true}, {10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Each case starts a battle of its own, so the scene of the case before is cleared away
        // first.
        engine::Director::getInstance()->reset();
        start(1, c.level, true, false);
        auto* hud = dynamic_cast<GameHUD*>(Util::hudLayer());
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->getProgressBar(), nullptr);
        const float weight = battle_->getLevelData()->getLevelDifficulty();
        EXPECT_FLOAT_EQ(hud->getProgressBar()->getPercent(), 0);
        // The bar shows the part already gone: of a weight of 20, 15 would be left, and 5 / 20
        // gives 25 percent.
        battle_->setWeightRemaining(weight * 0.75f);
        battle_->setActiveEnemies(1);  // the field is not clear yet
        h_.frames(1);
        EXPECT_NEAR(hud->getProgressBar()->getPercent(), 25, 1e-3);
        EXPECT_EQ(hud->getProgressBoss()->isVisible(), c.boss);
        EXPECT_EQ(hud->getProgressBoss()->getColor(), (engine::Color3B{120, 120, 120}));
        battle_->setWeightRemaining(-2);  // overkill: the bar stops at full
        h_.frames(1);
        EXPECT_FLOAT_EQ(hud->getProgressBar()->getPercent(), 100);
        if (!c.boss) continue;
        battle_->setActiveEnemies(0);
        h_.frames(2);
        ASSERT_TRUE(battle_->isBossCalled());
        EXPECT_EQ(hud->getProgressBoss()->getColor(), engine::Color3B::white());
    }
}

TEST_F(BattleFlow, ABigGuyLevelCallsTheBossOnceTheFieldIsClear) {
    start(1, 4, true, true);
    // With no enemy on the field, zero weight meets both conditions at once and the next step
    // calls the boss instead of declaring a win.
    battle_->setWeightRemaining(0);
    h_.frames(1);
    EXPECT_TRUE(h_.log().contains("masquerade is not yet out"));
    EXPECT_TRUE(h_.log().contains("Level has isBigGuy and boss is being called"));
    EXPECT_TRUE(battle_->isBossCalled());
    // Calling the boss also takes the wave timer off, so no regular enemies follow.
    EXPECT_FALSE(battle_->isScheduled(GameWave::kWavesTimer));
    EXPECT_FALSE(battle_->isGameOver());
    // Being called and being out are separate stages: the announcement shows within half a second,
    // the boss itself only about two seconds after the call.
    h_.seconds(0.5f);
    EXPECT_TRUE(h_.log().contains("GameHUD: incoming"));
    EXPECT_FALSE(battle_->isBossOut());
    h_.seconds(1.5f);
    ASSERT_TRUE(battle_->isBossOut());
    EXPECT_TRUE(h_.log().contains("wave_boss is being called"));
    Enemy* boss = battle_->getBoss();
    ASSERT_EQ(boss, battle_->getBigGuy());
    EXPECT_EQ(boss->getState(), Enemy::MOVING);
    EXPECT_EQ(boss->getLocalZOrder(), -4);
    EXPECT_FLOAT_EQ(boss->getPositionX(), 2020);
    EXPECT_FLOAT_EQ(boss->getPositionY(), 432);
    // The conditions for calling the boss have held on every frame since, so a single log line
    // shows that the call is not repeated.
    EXPECT_EQ(h_.log().count("masquerade is not yet out"), 1);

    // Arrows bring it down; the boss books nothing.
    const int coinsBefore = coins();
    // Moves the boss from its entry point at 2020 well into the field before it is shot at.
    boss->setPosition(1200, 432);
    // The plain arrow takes 15 and this boss has 550, which comes to 37 hits, so 40 rounds leave a
    // little room.
    for (int i = 0; i < 40 && boss->getState() != Enemy::LIFELESS; ++i) {
        arrowInto(boss);
        h_.frames(1);
    }
    ASSERT_EQ(boss->getState(), Enemy::LIFELESS);
    EXPECT_EQ(coins(), coinsBefore);
    EXPECT_EQ(battle_->getKills(), 0);
    EXPECT_FALSE(battle_->isGameOver());
    // A lifeless boss is still dying. The win waits until it is dead, which is checked right
    // after.
    ASSERT_TRUE(runUntil([&] { return battle_->isGameOver(); }, 200));
    EXPECT_TRUE(boss->isDead());
    EXPECT_TRUE(h_.log().containsSubstring("GameHUD: victory pays"));
    EXPECT_TRUE(levelAt(1, 4)->isCompleted());
}

TEST_F(BattleFlow, OnlyTheBossLevelsHaveABoss) {
    struct Case {
        int level;
        bool boss;
    } cases[] = {{1, false}, {3, false}, {4, true}, {5, false}, {7, true}, {9, false}, {10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        engine::Director::getInstance()->reset();
        // Winning a case marks its level completed, so the marks are wiped to give every case the
        // same start.
        for (int l = 1; l <= 10; ++l) levelAt(1, l)->setCompleted(false);
        // Without this, the win logged for level 1 would still be found when a boss level is
        // checked for having none.
        h_.log().clear();
        start(1, c.level, true, false);
        battle_->setWeightRemaining(0);
        h_.frames(1);
        EXPECT_EQ(battle_->isBossCalled(), c.boss);
        EXPECT_EQ(battle_->isGameOver(), !c.boss);
        EXPECT_EQ(h_.log().contains("Game is over you won"), !c.boss);
        // Level 10 closes with a different kind of boss: it has type 17 and is not the level's big
        // guy, which is null there.
        if (c.level == 10) {
            h_.seconds(2);
            ASSERT_TRUE(battle_->isBossOut());
            EXPECT_EQ(battle_->getBoss()->getType(), 17) << "the masquerade";
            EXPECT_EQ(battle_->getBigGuy(), nullptr);
        }
    }
}

TEST_F(BattleFlow, PausingHoldsEverythingAndDelaysTheBoss) {
    start(1, 4, true, true);
    Enemy* e = bringIn(0, {1500, 300});
    h_.frames(1);
    battle_->setWeightRemaining(0);
    e->hide(0);
    h_.frames(2);  // one step counts the field empty, the next calls the boss
    ASSERT_TRUE(battle_->isBossCalled());
    battle_->pause(true);
    EXPECT_TRUE(battle_->isPaused());
    EXPECT_EQ(battle_->getPresentLevel()->getState(), levels::Level::State::Paused);
    EXPECT_TRUE(h_.audio().effectsPaused());
    EXPECT_FALSE(h_.audio().isBackgroundMusicPlaying());
    // Five seconds is well past the boss's two-second delay, so a delay that kept running during
    // the pause would show.
    h_.seconds(5);
    EXPECT_FALSE(battle_->isBossOut());
    EXPECT_FALSE(h_.log().contains("GameHUD: incoming"));
    battle_->pause(false);
    EXPECT_EQ(battle_->getPresentLevel()->getState(), levels::Level::State::Running);
    EXPECT_TRUE(h_.audio().isBackgroundMusicPlaying());
    // The pause came right after the call, so nearly the whole two seconds are still to run; the
    // extra 0.05 covers frame rounding.
    h_.seconds(2.05f);
    EXPECT_TRUE(battle_->isBossOut());
}

TEST_F(BattleFlow, PausingStopsTheEnemiesAndTheWaves) {
    start(1, 1);
    Enemy* e = bringIn(0, {1500, 300});
    h_.frames(1);
    battle_->pause(true);
    const float x = e->getPositionX();
    const int calls = h_.log().count("getWaves called...");
    // Seven seconds would carry a type 1 enemy, at 3 a frame, far from where it stood.
    h_.seconds(7);
    EXPECT_FLOAT_EQ(e->getPositionX(), x);
    EXPECT_EQ(h_.log().count("getWaves called..."), calls);
    battle_->pause(false);
    h_.frames(1);
    EXPECT_LT(e->getPositionX(), x);
}

TEST_F(BattleFlow, AContinueRestoresTheWallToForty) {
    start(1, 1, true, false);
    // Emptying the meter is the short way to a defeat; the next step notices it.
    battle_->getWall()->setLifeMeter(0);
    h_.frames(1);
    ASSERT_TRUE(battle_->isGameOver());
    battle_->replayGame();
    EXPECT_FLOAT_EQ(battle_->getGameWallMeter(), 40);
    EXPECT_TRUE(h_.log().contains("GameHUD: wall at 40.000000%"));
    // The wall works out its state and picture in its own update, so a call with zero time
    // refreshes both without running the battle.
    battle_->getWall()->update(0);
    EXPECT_EQ(battle_->getWall()->getState(), WALL_DAMAGED_2);
    EXPECT_TRUE(shows(battle_->getWall()->getPicture(), "1/2.png"));
}

TEST_F(BattleFlow, TheSelfPlayerAimsAheadOfAWalkingEnemy) {
    auto* e = Enemy::create();
    e->initializeEnemy(1);  // speed 3: 180 a second
    e->setPosition(1200, 300);
    e->recycle();
    Vec2 aim = AutoPlayer::leadPoint({0, 540}, *e);
    // The arrow crosses 2020 a second: they meet after 1200 / 2200 s.
    EXPECT_NEAR(aim.x, 1200 - 180 * 1200.0f / 2200.0f, 0.01);
    EXPECT_FLOAT_EQ(aim.y, e->getRect().getMidY());
    // The target may be null here, since only the change to striking matters.
    e->attack(nullptr);
    EXPECT_FLOAT_EQ(AutoPlayer::leadPoint({0, 540}, *e).x, 1200) << "a striking enemy stands still";
}

TEST_F(BattleFlow, TheBattleIsRegisteredForTheStartFlag) {
    registerGameScenes(h_.game());
    EXPECT_TRUE(h_.game().scenes().has("battle"));
}
