#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "app/StorePlugin.h"
#include "battle/DefenderMain.h"
#include "battle/Enemy.h"
#include "common/GameConfig.h"
#include "common/Util.h"
#include "economy/StoreEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "hud/GameHUD.h"
#include "online/GPGSManager.h"
#include "selfplay/SelfPlayOptions.h"
#include "services/levels/LevelService.h"
#include "support/GameHarness.h"

// A battle scene as the game builds it, at any level, with the HUD at hand. Waves are off unless
// asked for, so a test places the enemies it needs; the tutorial is off unless the player is new.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        initializeStorePlugin(h_.game());
        registerGameScenes(h_.game());
        engine::DesktopJavaBridge::shared().reset();
        GPGSManager::setCallHook([this](const GPGSManager::Call& c) { gpgsCalls_.push_back(c); });
    }
    void TearDown() override { GPGSManager::setCallHook(nullptr); }

    levels::World* levelAt(int world, int number) {
        return h_.game().levelService().getMainWorld()->innerWorldAt(world - 1)->innerWorldAt(number - 1);
    }
    void makePresent(int world, int number) {
        for (int w = 1; w <= 4; ++w)
            for (int l = 1; l <= 10; ++l)
                if (w < world || (w == world && l < number)) levelAt(w, l)->setCompleted(true);
    }

    struct Options {
        int world = 1;
        int level = 1;
        bool newPlayer = false;
        bool waves = false;
    };
    // Runs the battle scene until the battle is armed (the HUD has ticked 8 times by then).
    GameHUD* start(Options o) {
        makePresent(o.world, o.level);
        h_.game().store().setDecision(StoreEngine::kNotNewUser, !o.newPlayer);
        h_.audio().clear();
        engine::Director::getInstance()->runWithScene(DefenderMain::createScene(h_.game()));
        h_.frames(8);
        battle_ = dynamic_cast<DefenderMain*>(Util::gameLayer());
        hud_ = dynamic_cast<GameHUD*>(Util::hudLayer());
        EXPECT_NE(battle_, nullptr);
        EXPECT_NE(hud_, nullptr);
        if (battle_) {
            EXPECT_TRUE(battle_->isArmed());
            if (!o.waves) battle_->unschedule(GameWave::kWavesTimer);
        }
        return hud_;
    }
    GameHUD* start() { return start(Options{}); }

    // Frames until the slot's counter reaches `frames`.
    void chargeTo(int slot, int frames) {
        while (hud_->getRechargeCounter(slot) < static_cast<float>(frames)) h_.frames(1);
    }
    engine::Vec2 slotCentre(int slot) const {
        engine::Rect r = hud_->slotBox(slot);
        return {r.getMidX(), r.getMidY()};
    }
    // Brings pooled enemy `index` in at a point, as a wave does.
    Enemy* bringIn(std::size_t index, engine::Vec2 at) {
        Enemy* e = battle_->getEnemies()[index];
        e->setPosition(at);
        e->recycle();
        return e;
    }
    int effects(const std::string& name) {
        int n = 0;
        for (auto& c : h_.audio().callsOf("playEffect")) n += c.name == name;
        return n;
    }
    int achievementSteps(const std::string& id) const {
        int n = 0;
        for (const auto& c : gpgsCalls_)
            n += c.operation == "IncrementAchievement" && c.id == id ? c.steps : 0;
        return n;
    }
    int balance(const char* item) { return h_.game().store().getItem(item); }

    GameHarness h_;
    DefenderMain* battle_ = nullptr;
    GameHUD* hud_ = nullptr;
    std::vector<GPGSManager::Call> gpgsCalls_;
};
