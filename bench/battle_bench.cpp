// The battle's cost per frame, with the whole pool on the field: 15 enemies walking and 10 arrows
// in flight (held high over the field, so every arrow is tested against every enemy and none is
// spent). BM_BattleStep is DefenderMain's own frame step (the wall, every enemy's step, the 15 x 10
// collision tests, the arrow retirement); BM_BattleFrame is a whole engine frame around it
// (schedules, actions, the skeletons' animation) without drawing; BM_DrawBattleOffscreen draws the
// scene into a 1920 x 1080 surface with the offscreen (software) renderer, BM_VisitBattleNull
// walks the same scene into the null renderer (the tree and vertex work without pixels).
// BM_KillBooking/N is what one arrow kill books outside the battle, in one transaction as the battle
// books it: its coins through the store (a read and an upsert, then the balance event) and a step of
// each kill achievement still counting (one upsert each). N of the four count, their totals put out
// of reach for the run: 4 as in a new player's first ten kills, 1 as from the 500th kill to the
// 2000th, 0 once all four are complete (no achievement row is written, as before they were saved).
// BM_KillStretch books 3000 kills in a row, a long battle's worth, timing each: the slowest kill
// is the one whose commit fell on a checkpoint and waited for the disk (none should). BM_BattleEnd
// is a victory's booking after a battle of 100 kills: its unit, then the checkpoint that folds the
// battle into the file and syncs it. The save is on the temporary folder's disk.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameScenes.h"
#include "app/StorePlugin.h"
#include "battle/DefenderMain.h"
#include "common/GameConfig.h"
#include "common/Util.h"
#include "core/Game.h"
#include "economy/Currency.h"
#include "economy/Ledger.h"
#include "economy/StoreEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/GameServices.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/storage/Database.h"
#include "engine/testing/Harness.h"

namespace fs = std::filesystem;

namespace {

// One battle, set up once for every benchmark of the program.
class Battlefield {
public:
    static Battlefield& get() {
        static Battlefield b;
        return b;
    }
    DefenderMain* battle() const { return battle_; }
    Game& game() const { return *game_; }

    // Everyone back where the benchmark wants them: enemies walking in a spread over the right
    // two thirds, arrows in flight along the top of the field.
    void refill() {
        int i = 0;
        for (Enemy* e : battle_->getEnemies()) {
            e->setPosition(700.0f + 80.0f * static_cast<float>(i),
                           220.0f + 90.0f * static_cast<float>(i % 6));
            if (e->getState() != Enemy::MOVING) e->recycle();
            ++i;
        }
        i = 0;
        for (Projectile* p : battle_->getProjectiles()) {
            if (p->isIdle()) p->recycle();
            p->setPosition(150.0f + 170.0f * static_cast<float>(i), 1110.0f);
            p->setRotation(-10);
            ++i;
        }
    }

private:
    Battlefield() {
        engine::setLogToStderr(false);
        auto* director = engine::Director::getInstance();
        director->reset();
        engine::Clock::useVirtualClock(engine::Harness::kDefaultEpoch);
        director->setRenderer(&null_);
        director->setDrawEveryFrame(false);
        director->setDesignResolutionSize(1920, 1080);
        director->setFrameSize(1920, 1080);
        dir_ = (fs::temp_directory_path() / "kobar-bench-XXXXXX").string();
        if (!mkdtemp(dir_.data())) std::abort();
        engine::FileUtils::getInstance().setSearchPaths({engine::Harness::defaultResourceDir()});
        engine::FileUtils::getInstance().setWritablePath(dir_);
        engine::Database::getInstance().open(dir_ + "/kobar.db");
        game_ = std::make_unique<Game>(engine::Database::getInstance());
        initializeStorePlugin(*game_);
        registerGameScenes(*game_);
        // A returning player: the first-battle tutorial would pause the fight 7 s in.
        game_->store().setDecision(StoreEngine::kNotNewUser, true);
        director->runWithScene(DefenderMain::createScene(*game_));
        for (int i = 0; i < 10; ++i) director->mainLoop();
        battle_ = dynamic_cast<DefenderMain*>(Util::gameLayer());
        if (!battle_ || !battle_->isArmed()) std::abort();
        // Nothing may end or thin out the fight while it is measured.
        battle_->unschedule(GameWave::kWavesTimer);
        battle_->getWall()->setLifeMeter(1e6f);
        for (int i = 0; i < 250; ++i) director->mainLoop();  // past the loading overlay
        refill();
    }
    ~Battlefield() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    engine::NullRenderer null_;
    std::string dir_;
    std::unique_ptr<Game> game_;
    DefenderMain* battle_ = nullptr;
};

void BM_BattleStep(benchmark::State& state) {
    Battlefield& field = Battlefield::get();
    DefenderMain* battle = field.battle();
    field.refill();
    int frames = 0;
    for (auto _ : state) {
        battle->update(1.0f / 60);
        if (++frames == 120) {
            frames = 0;
            field.refill();  // before anyone reaches the wall
        }
    }
    state.counters["enemies"] = static_cast<double>(battle->getEnemies().size());
    state.counters["arrows"] = static_cast<double>(battle->getProjectiles().size());
}
BENCHMARK(BM_BattleStep);

void BM_BattleFrame(benchmark::State& state) {
    Battlefield& field = Battlefield::get();
    auto* director = engine::Director::getInstance();
    field.refill();
    int frames = 0;
    for (auto _ : state) {
        director->mainLoop();
        if (++frames == 120) {
            frames = 0;
            field.refill();
        }
    }
}
BENCHMARK(BM_BattleFrame);

void BM_DrawBattleOffscreen(benchmark::State& state) {
    Battlefield& field = Battlefield::get();
    field.refill();
    engine::Director::getInstance()->mainLoop();
    engine::OffscreenRenderer offscreen(1920, 1080);
    if (!offscreen.isValid()) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    auto* director = engine::Director::getInstance();
    engine::Renderer* before = director->getRenderer();
    director->setRenderer(&offscreen);
    director->drawScene();  // first frame uploads the textures
    for (auto _ : state) director->drawScene();
    state.counters["quads"] = offscreen.quadsDrawn();
    state.counters["drawCalls"] = offscreen.drawCalls();
    state.SetLabel(offscreen.name());
    director->setRenderer(before);
}
BENCHMARK(BM_DrawBattleOffscreen)->Unit(benchmark::kMillisecond);

void BM_VisitBattleNull(benchmark::State& state) {
    Battlefield& field = Battlefield::get();
    field.refill();
    auto* director = engine::Director::getInstance();
    engine::NullRenderer null;
    engine::Renderer* before = director->getRenderer();
    director->setRenderer(&null);
    for (auto _ : state) director->drawScene();
    state.counters["quads"] = null.quadsDrawn();
    state.SetLabel(null.name());
    director->setRenderer(before);
}
BENCHMARK(BM_VisitBattleNull);

void BM_KillBooking(benchmark::State& state) {
    // The store and its listeners (the HUD's counters) as in a fight.
    Game& game = Battlefield::get().game();
    const GameConfig& config = game.config();
    const std::string* kills[] = {&config.killAchievementId1(), &config.killAchievementId2(),
                                  &config.killAchievementId3(), &config.killAchievementId4()};
    auto& achievements = game.gameServices();
    const int counting = static_cast<int>(state.range(0));
    for (int i = 0; i < 4; ++i) {
        if (i < counting)
            achievements.defineAchievement(*kills[i], INT_MAX);
        else
            achievements.unlockAchievement(*kills[i]);
    }
    Ledger& ledger = game.ledger();
    // As the battle books a kill of weight 1.
    for (auto _ : state) ledger.bookKill(1);
}
BENCHMARK(BM_KillBooking)->Arg(4)->Arg(1)->Arg(0);

void BM_KillStretch(benchmark::State& state) {
    Ledger& ledger = Battlefield::get().game().ledger();
    using Clock = std::chrono::steady_clock;
    constexpr int kKills = 3000;
    double worst = 0, total = 0;
    int slow = 0;
    engine::Database::getInstance().checkpoint();  // as the battle before it ended
    for (auto _ : state) {
        for (int i = 0; i < kKills; ++i) {
            const auto start = Clock::now();
            ledger.bookKill(1);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            worst = std::max(worst, us);
            total += us;
            slow += us > 1000;
        }
        state.PauseTiming();
        engine::Database::getInstance().checkpoint();  // the battle's end, between stretches
        state.ResumeTiming();
    }
    const double kills = static_cast<double>(state.iterations()) * kKills;
    state.counters["mean_us"] = total / kills;
    state.counters["worst_us"] = worst;
    state.counters["over_1ms"] = slow;
}
BENCHMARK(BM_KillStretch)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BattleEnd(benchmark::State& state) {
    Ledger& ledger = Battlefield::get().game().ledger();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i) ledger.bookKill(1);
        state.ResumeTiming();
        ledger.endBattle({true, 100, nullptr, 11, 50});
    }
}
BENCHMARK(BM_BattleEnd)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
