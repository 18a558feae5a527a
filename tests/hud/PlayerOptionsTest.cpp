#include <algorithm>
#include <set>

#include "HudFixture.h"
#include "battle/Projectile.h"
#include "battle/Wall.h"
#include "common/PlayerOptions.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "hud/LightningStrike.h"

using engine::Vec2;

// The options a player may ask for, as the battle plays them. Every one is off unless asked for;
// with all of them off the battle plays as designed (the state hashes hold it to that).
class PlayerOptionsInBattle : public HudTest {
protected:
    void set(const char* key, bool on) { h_.game().settings().setBoolForKey(key, on); }
    void set(const char* key, int value) { h_.game().settings().setIntegerForKey(key, value); }
    // An arrow into an enemy at a point: how bright its flash was, and whether it was hit.
    std::pair<float, bool> hitFlashAt(Vec2 at) {
        Enemy* target = bringIn(0, at);
        const float life = target->getLifeMeter();
        h_.tap(at + Vec2{0, 20});
        float brightest = 0;
        for (int i = 0; i < 60; ++i) {
            h_.frames(1);
            brightest = std::max(brightest, target->getSkeleton()->getFlash());
        }
        return {brightest, target->getLifeMeter() < life};
    }
    // Drops the lightning at a point and records every place the battle layer took while it shook.
    std::set<std::pair<float, float>> lightningAt(Vec2 at) {
        if (!hud_->isCharged(3)) chargeTo(3, GameHUD::rechargeFrames(3) + 1);
        h_.finger().down(slotCentre(3));
        h_.finger().up(at);
        std::set<std::pair<float, float>> places;
        for (int i = 0; i < 50; ++i) {
            h_.frames(1);
            places.insert({battle_->getPositionX(), battle_->getPositionY()});
        }
        return places;
    }
};

TEST_F(PlayerOptionsInBattle, EveryOptionIsOffUntilThePlayerAsks) {
    const PlayerOptions o = PlayerOptions::read(h_.game().settings());
    EXPECT_EQ(o.textPercent, 100);
    EXPECT_FALSE(o.reducedMotion);
    EXPECT_FALSE(o.cues);
    EXPECT_FALSE(o.captions);
    EXPECT_FALSE(o.assist());
    start();
    EXPECT_FALSE(h_.game().settings().hasKey(PlayerOptions::kAssistKey)) << "reading writes nothing";
    EXPECT_FALSE(hud_->getCaption()->isVisible());
    EXPECT_FALSE(hud_->getWallPercentLabel()->isVisible());
    EXPECT_EQ(hud_->getReadyBadge(0), nullptr);

    // A stored value out of range is read as the nearest allowed, and said so.
    set(PlayerOptions::kAssistKey, 20);
    set(PlayerOptions::kTextSizeKey, 400);
    const PlayerOptions odd = PlayerOptions::read(h_.game().settings());
    EXPECT_EQ(odd.assistPercent, 50);
    EXPECT_EQ(odd.textPercent, 150);
    EXPECT_TRUE(h_.log().contains("PlayerOptions: assist_enemy_speed held 20; read as 50"));
}

// Reduced motion: the screen does not shake and nothing flashes; the battle plays the same.
TEST_F(PlayerOptionsInBattle, ReducedMotionStillsTheShakesAndTheFlashes) {
    start({4, 1});
    const auto shaken = lightningAt({1000, 600});
    EXPECT_GT(shaken.size(), 5u) << "as designed, the battle shakes";
    EXPECT_GT(hitFlashAt({1000, 640}).first, 0.5f) << "and a hit flashes";

    engine::Director::getInstance()->reset();
    set(PlayerOptions::kReducedMotionKey, true);
    start({4, 1});
    chargeTo(3, GameHUD::rechargeFrames(3) + 1);  // before anyone walks up to the wall
    LightningStrike* strike = hud_->getLightning();
    const auto still = lightningAt({1300, 600});
    EXPECT_EQ(still, (std::set<std::pair<float, float>>{{0.0f, 0.0f}}));
    EXPECT_FALSE(strike->getSky()->isVisible());
    EXPECT_FALSE(strike->getFlash()->isVisible());
    const auto [brightest, hit] = hitFlashAt({1000, 640});
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(brightest, 0) << "a hit does not flash";
}

// Cues beyond colour: a charged slot shows a tick, the wall its percentage.
TEST_F(PlayerOptionsInBattle, CuesBeyondColourMarkTheChargedSlotAndTheWallsLife) {
    set(PlayerOptions::kCuesKey, true);
    start();
    ASSERT_NE(hud_->getReadyBadge(0), nullptr);
    EXPECT_FALSE(hud_->getReadyBadge(0)->isVisible());
    chargeTo(0, GameHUD::rechargeFrames(0) + 2);
    EXPECT_TRUE(hud_->getReadyBadge(0)->isVisible());
    h_.finger().down(slotCentre(0));
    h_.finger().up({1200, 500});
    h_.frames(1);
    EXPECT_FALSE(hud_->getReadyBadge(0)->isVisible()) << "used: recharging again";
    ASSERT_TRUE(hud_->getWallPercentLabel()->isVisible());
    battle_->getWall()->setLifeMeter(63.6f);
    hud_->setWallPercentage(battle_->getWall()->getLifePercentage());
    EXPECT_EQ(hud_->getWallPercentLabel()->getString(), "64%");
}

// Captions: the boss's arrival, the wall struck and a power-up charged each say so for a moment.
TEST_F(PlayerOptionsInBattle, CaptionsTellTheSoundsThatCarryMeaning) {
    set(PlayerOptions::kCaptionsKey, true);
    start({1, 4});
    auto shown = [this] {
        auto* label = engine::ui::Helper::seekByName<engine::ui::Text>(hud_->getCaption(), "caption_label");
        return hud_->getCaption()->isVisible() && label ? label->getString() : std::string();
    };
    EXPECT_EQ(shown(), "");
    hud_->incoming();
    EXPECT_EQ(shown(), GameHUD::kBossCaption);
    h_.seconds(GameHUD::kCaptionSeconds + 0.1f);
    EXPECT_EQ(shown(), "") << "gone after a while";
    hud_->setWallPercentage(90);
    EXPECT_EQ(shown(), GameHUD::kWallCaption);
    h_.seconds(GameHUD::kCaptionSeconds + 0.1f);
    hud_->setWallPercentage(100);  // the wall restored is no blow
    EXPECT_EQ(shown(), "");
    chargeTo(0, GameHUD::rechargeFrames(0));
    EXPECT_EQ(shown(), GameHUD::kReadyCaption);
}

// The assist mode: enemies at the pace the player chose, arrows a half stronger (the tuning's).
TEST_F(PlayerOptionsInBattle, TheAssistModeSlowsTheEnemiesAndStrengthensTheArrows) {
    start();
    std::vector<float> pace;
    for (Enemy* e : battle_->getEnemies()) pace.push_back(e->getSpeed());
    const int damage = battle_->getProjectiles()[0]->getLifeSucker();
    for (int percent : {75, 50}) {
        SCOPED_TRACE(percent);
        engine::Director::getInstance()->reset();
        set(PlayerOptions::kAssistKey, percent);
        start();
        for (std::size_t i = 0; i < pace.size(); ++i)
            EXPECT_FLOAT_EQ(battle_->getEnemies()[i]->getSpeed(),
                            pace[i] * static_cast<float>(percent) / 100);
        for (Projectile* p : battle_->getProjectiles()) EXPECT_EQ(p->getLifeSucker(), damage * 3 / 2);
    }
}

// Larger text: every label drawn larger about its anchor, a button's title no wider than its button.
TEST_F(PlayerOptionsInBattle, LargerTextGrowsEveryLabelAndKeepsTitlesInTheirButtons) {
    set(PlayerOptions::kTextSizeKey, 150);
    start();
    EXPECT_FLOAT_EQ(engine::Label::getTextScale(), 1.5f);
    EXPECT_FLOAT_EQ(hud_->getLevelLabel()->drawnScale(), 1.5f);
    auto* restart = engine::ui::Helper::seekByName<engine::ui::Button>(hud_, "restart_button");
    ASSERT_NE(restart, nullptr);
    engine::Label* title = restart->getTitleLabel();
    const float drawn = title->getContentSize().width * title->drawnScale() * restart->getTitleScale();
    EXPECT_LE(drawn, restart->getContentSize().width * engine::ui::Button::kTitleFitShare + 0.5f);
    EXPECT_GE(title->drawnScale(), 1.0f);
}
