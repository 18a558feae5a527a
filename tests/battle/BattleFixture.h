#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "app/StorePlugin.h"
#include "battle/DefenderMain.h"
#include "common/Util.h"
#include "economy/Currency.h"
#include "economy/StoreEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "hud/GameHUD.h"
#include "selfplay/SelfPlayOptions.h"
#include "services/levels/LevelService.h"
#include "support/GameHarness.h"

// The battle layer with a few handles for tests: the counters the frame step reads, set directly,
// so a test can put the battle in the phase it looks at without playing up to it.
class BattleProbe : public DefenderMain {
public:
    ENGINE_CREATE_FUNC_WITH(BattleProbe, Game)
    explicit BattleProbe(Game& game) : DefenderMain(game) {}
    void setWeightRemaining(float w) { weightRemaining = w; }
    void setActiveEnemies(float a) { activeEnemies = a; }
    void setSpawnedWeight(float w) { spawnedWeight = w; }
    void setWaveSlot(int s) { waveSlot = s; }
};

// A fresh data folder, the store and the campaign as at launch, and the battle scene the game builds,
// around the probe.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        initializeStorePlugin(h_.game());
        registerGameScenes(h_.game());
        // A returning player: the first battle's tutorial would pause the battle 7 s in.
        h_.game().store().setDecision(StoreEngine::kNotNewUser, true);
    }
    levels::World* levelAt(int world, int number) {
        return h_.game().levelService().getMainWorld()->innerWorldAt(world - 1)->innerWorldAt(number - 1);
    }
    // Makes (world, number) the present level by completing every level before it.
    void makePresent(int world, int number) {
        for (int w = 1; w <= 4; ++w)
            for (int l = 1; l <= 10; ++l)
                if (w < world || (w == world && l < number)) levelAt(w, l)->setCompleted(true);
    }

    // Builds the battle of (world, number) and runs it until it is armed (or just enters it).
    BattleProbe* start(int world = 1, int number = 1, bool arm = true, bool waves = true) {
        makePresent(world, number);
        h_.audio().clear();
        battle_ = BattleProbe::create(h_.game());
        EXPECT_NE(battle_, nullptr);
        engine::Director::getInstance()->runWithScene(DefenderMain::createScene(battle_));
        h_.frames(1);
        if (arm) {
            h_.frames(7);
            EXPECT_TRUE(battle_->isArmed());
            if (!waves) battle_->unschedule(GameWave::kWavesTimer);
        }
        return battle_;
    }

    // Frames until the condition holds; false when it did not within maxFrames.
    bool runUntil(const std::function<bool()>& condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            h_.frames(1);
        }
        return condition();
    }

    // Brings pooled enemy `index` in at a point, as a wave does.
    Enemy* bringIn(std::size_t index, engine::Vec2 at) {
        Enemy* e = battle_->getEnemies()[index];
        e->setPosition(at);
        e->recycle();
        return e;
    }
    // An arrow set in flight right where it hits the enemy (no flight action: it stays there).
    Projectile* arrowInto(Enemy* e) {
        for (Projectile* p : battle_->getProjectiles()) {
            if (!p->isIdle()) continue;
            p->recycle();
            engine::Rect r = e->getRect();
            p->setPosition(r.getMidX(), r.getMidY());
            return p;
        }
        return nullptr;
    }
    int flyingArrows() const {
        int n = 0;
        for (Projectile* p : battle_->getProjectiles()) n += !p->isIdle();
        return n;
    }
    int effects(const std::string& name) {
        int n = 0;
        for (auto& c : h_.audio().callsOf("playEffect")) n += c.name == name;
        return n;
    }
    int coins() { return h_.game().store().getItem(currency::kCoins); }
    static bool shows(engine::Sprite* s, const std::string& image) {
        return s && s->getTexture() == engine::TextureCache::getInstance().addImage(image);
    }

    GameHarness h_;
    BattleProbe* battle_ = nullptr;
};
