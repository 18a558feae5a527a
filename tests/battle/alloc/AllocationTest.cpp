// Counts heap allocations while a full fight runs. This program counts every global operator new
// (tests/support), so it lives apart from the other battle tests; it also sets the engine up by hand,
// because the test harness captures log lines into strings (which allocate). SQLite takes its memory
// from malloc, past operator new, so its allocator is wrapped and counted on its own.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/GameScenes.h"
#include "app/StorePlugin.h"
#include "battle/DefenderMain.h"
#include "common/GameConfig.h"
#include "common/Util.h"
#include "core/Game.h"
#include "economy/StoreEngine.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/GameServices.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Database.h"
#include "engine/testing/Harness.h"
#include "hud/GameHUD.h"
#include "scenes/AchievementToast.h"
#include "support/AllocationCounter.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
std::atomic<int> gTraces{0};

void noteAllocation() {
    if (!gCounting.load(std::memory_order_relaxed)) return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // KOBAR_ALLOC_TRACE=1 prints where the first few come from.
    static const bool trace = std::getenv("KOBAR_ALLOC_TRACE") != nullptr;
    if (trace && gTraces.fetch_add(1) < 8) {
        gCounting = false;
        void* frames[24];
        int n = backtrace(frames, 24);
        static const char kLine[] = "---- allocation during the fight\n";
        ssize_t ignored = write(2, kLine, sizeof kLine - 1);
        (void)ignored;
        backtrace_symbols_fd(frames, n, 2);
        gCounting = true;
    }
}

// Every operator new of this program reaches noteAllocation.
[[maybe_unused]] const bool kHooked = (engine::test::setAllocationHook(&noteAllocation), true);

// SQLite's own allocations, counted while the fight is.
std::atomic<long> gSqliteAllocations{0};
sqlite3_mem_methods gSqliteMemory;
void* countedSqliteMalloc(int bytes) {
    if (gCounting.load(std::memory_order_relaxed)) gSqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    return gSqliteMemory.xMalloc(bytes);
}
void* countedSqliteRealloc(void* p, int bytes) {
    if (gCounting.load(std::memory_order_relaxed)) gSqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    return gSqliteMemory.xRealloc(p, bytes);
}
}  // namespace

namespace fs = std::filesystem;

namespace {
// The sound service as a device would be: it plays and answers, and records nothing. (The shipped
// mixer looks its sounds up by name in a cache; the test's recorder would keep every call.)
class QuietAudio : public engine::AudioEngine {
public:
    void preloadBackgroundMusic(const std::string&) override {}
    void playBackgroundMusic(const std::string&, bool) override { playing_ = true; }
    void stopBackgroundMusic(bool) override { playing_ = false; }
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() override { return playing_; }
    float getBackgroundMusicVolume() override { return 1; }
    void setBackgroundMusicVolume(float) override {}
    void preloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string&, bool, float, float, float) override { return ++effects_; }
    void stopEffect(unsigned) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    float getEffectsVolume() override { return 1; }
    void setEffectsVolume(float) override {}
    unsigned effects() const { return effects_; }

private:
    bool playing_ = false;
    unsigned effects_ = 0;
};
}  // namespace

TEST(BattleAllocations, AFullFightAllocatesNothingFrameToFrame) {
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder before anything is counted

    // SQLite's allocator can only be changed while it is shut down, before any connection.
    engine::Database::getInstance().close();
    ASSERT_EQ(sqlite3_shutdown(), SQLITE_OK);
    ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gSqliteMemory), SQLITE_OK);
    sqlite3_mem_methods counted = gSqliteMemory;
    counted.xMalloc = countedSqliteMalloc;
    counted.xRealloc = countedSqliteRealloc;
    ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_MALLOC, &counted), SQLITE_OK);
    ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);

    auto* director = engine::Director::getInstance();
    director->reset();
    engine::Clock::useVirtualClock(engine::Harness::kDefaultEpoch);
    engine::NullRenderer renderer;
    QuietAudio audio;
    engine::AudioEngine::setInstance(&audio);
    director->setRenderer(&renderer);
    director->setDrawEveryFrame(true);
    director->setDesignResolutionSize(1920, 1080);
    director->setFrameSize(1920, 1080);
    std::string dir = (fs::temp_directory_path() / "kobar-alloc-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    engine::FileUtils::getInstance().setSearchPaths({engine::Harness::defaultResourceDir()});
    engine::FileUtils::getInstance().setWritablePath(dir);
    engine::Database::getInstance().close();
    engine::Database::getInstance().open(engine::FileUtils::getInstance().getWritablePath() + "kobar.db");
    engine::setLogToStderr(false);
    // The game's state, over the save just opened; it goes once the battle's scene has gone.
    auto game = std::make_unique<Game>(engine::Database::getInstance());
    initializeStorePlugin(*game);
    registerGameScenes(*game);
    // A returning player: the first battle's tutorial would pause the fight 7 s in.
    game->store().setDecision(StoreEngine::kNotNewUser, true);

    director->runWithScene(DefenderMain::createScene(*game));
    for (int i = 0; i < 10; ++i) director->mainLoop();
    auto* battle = dynamic_cast<DefenderMain*>(Util::gameLayer());
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(battle->isArmed());
    // The enemies' strikes must not end the fight inside the window.
    battle->getWall()->setLifeMeter(1e6f);

    // Every enemy of the pool on the field at once, from the wall to the far side so that some strike
    // while arrows fly far to the others; the dead come back at once, the living are sent back now
    // and then. The fight is warmed up for a few seconds first, so arrows, hits, strikes, kills (with
    // their coins booked), deaths and respawns have all happened once before counting.
    auto fillTheField = [&](bool sendBack) {
        int i = 0;
        for (Enemy* e : battle->getEnemies()) {
            const int state = e->getState();
            const engine::Vec2 at{250.0f + 90.0f * static_cast<float>(i),
                                  220.0f + 90.0f * static_cast<float>(i % 6)};
            if (state == Enemy::DEAD) {
                e->setPosition(at);
                e->recycle();
            } else if (sendBack && (state == Enemy::MOVING || state == Enemy::ATTACKING)) {
                e->setPosition(at);  // pushed back: the battle sets attackers walking again
            }
            ++i;
        }
    };
    // A player who shoots whenever the bow is ready, by turns at the enemy nearest the wall and high
    // over the field, so arrows are in flight all the time, some of them all the way across.
    engine::Touch finger;
    int shots = 0;
    auto shoot = [&] {
        if (battle->getFramesSinceShot() <= DefenderMain::kTapCadenceFrames) return;
        engine::Vec2 aim{1800, 1050};
        if (shots % 2 == 0) {
            Enemy* nearest = nullptr;
            for (Enemy* e : battle->getEnemies()) {
                const int state = e->getState();
                if (state < Enemy::MOVING || state > Enemy::FREEZE || e->getPositionX() > 1800) continue;
                if (!nearest || e->getPositionX() < nearest->getPositionX()) nearest = e;
            }
            if (nearest) aim = {nearest->getRect().getMidX(), nearest->getRect().getMidY()};
        }
        finger.setTouchInfo(0, aim);
        battle->onTouchBegan(&finger, nullptr);
        battle->onTouchEnded(&finger, nullptr);
        ++shots;
    };
    auto play = [&](int frame) {
        if (frame % 20 == 0) fillTheField(frame % 150 == 0);
        shoot();
        director->mainLoop();
    };
    for (int i = 0; i < 300; ++i) play(i);
    ASSERT_GT(battle->getKills(), 0) << "the warm-up must have booked a kill";

    // The window's first kill also unlocks an achievement, whose notice then drops in over the fight.
    const std::string& marksman = game->config().killAchievementId3();
    auto& achievements = game->gameServices();
    game->achievements().incrementAchievement(marksman, 499 - achievements.progress(marksman).steps);
    ASSERT_FALSE(achievements.progress(marksman).unlocked);
    AchievementToast* notice = AchievementToast::current();
    ASSERT_NE(notice, nullptr);
    int framesWithTheNotice = 0;

    // An arrow kill books its coins through the store (a read and an upsert in one transaction, then
    // the balance event) and steps the kill achievements: all of it without a heap block of ours.
    const float wallBefore = battle->getWall()->getLifeMeter();
    long deaths = 0, inQuietFrames = 0, inKillFrames = 0, sqliteInQuietFrames = 0, sqliteInKillFrames = 0;
    int mostArrows = 0, mostActive = 0, bookings = 0, killFrames = 0;
    int framesThatAllocated = 0, firstThatAllocated = -1;
    for (int frame = 0; frame < 600; ++frame) {
        const int killsBefore = battle->getKills();
        gAllocations = 0;
        gSqliteAllocations = 0;
        gCounting = true;
        play(frame);
        gCounting = false;
        framesWithTheNotice += notice->isShowing();
        const int killed = battle->getKills() - killsBefore;
        bookings += killed;
        killFrames += killed > 0;
        (killed ? inKillFrames : inQuietFrames) += gAllocations.load();
        (killed ? sqliteInKillFrames : sqliteInQuietFrames) += gSqliteAllocations.load();
        if (gAllocations.load() != 0) {
            if (firstThatAllocated < 0) firstThatAllocated = frame;
            ++framesThatAllocated;
        }
        int arrows = 0;
        for (Projectile* p : battle->getProjectiles()) arrows += !p->isIdle();
        int active = 0;
        for (Enemy* e : battle->getEnemies()) {
            active += !e->isDead();
            deaths += e->getState() == Enemy::LIFELESS;
        }
        mostArrows = std::max(mostArrows, arrows);
        mostActive = std::max(mostActive, active);
    }

    EXPECT_EQ(framesThatAllocated, 0)
        << "the first at frame " << firstThatAllocated << "; " << inQuietFrames
        << " allocations in frames without a kill, " << inKillFrames
        << " in kill frames; run with KOBAR_ALLOC_TRACE=1 to see where they come from";
    // Frames without a kill do not touch the database at all. A kill's SQLite work does allocate
    // (this system's SQLite is built without lookaside memory): counted, shown, not ours to remove.
    EXPECT_EQ(sqliteInQuietFrames, 0) << "SQLite allocations in frames without a kill";
    std::printf(
        "allocations in kill frames: %ld, in the others: %ld; SQLite's in kill frames: %ld, in the others: "
        "%ld; kills in the window: %d in %d frames; most arrows in flight: %d; shots: %u\n",
        inKillFrames, inQuietFrames, sqliteInKillFrames, sqliteInQuietFrames, bookings, killFrames,
        mostArrows, audio.effects());
    EXPECT_EQ(mostActive, 15);
    EXPECT_GE(mostArrows, 2);
    EXPECT_GT(deaths, 0);
    EXPECT_LT(battle->getWall()->getLifeMeter(), wallBefore) << "enemies struck the wall";
    EXPECT_GT(bookings, 0);
    EXPECT_TRUE(achievements.progress(marksman).unlocked);
    EXPECT_GT(framesWithTheNotice, 0) << "the notice of the unlock showed during the counted frames";
    EXPECT_FALSE(battle->isGameOver());
    EXPECT_GT(audio.effects(), 0u);

    engine::setLogToStderr(true);
    director->reset();
    game.reset();
    director->setRenderer(nullptr);
    engine::AudioEngine::setInstance(nullptr);
    engine::AutoreleasePool::getInstance().clear();
    engine::Database::getInstance().close();
    // Back to SQLite's own allocator; the wrappers' counts end with this test.
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_MALLOC, &gSqliteMemory);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
