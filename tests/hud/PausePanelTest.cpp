#include "HudFixture.h"
#include "common/SceneFactory.h"
#include "common/Sound.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "hud/PausePanel.h"
#include "scenes/WorldSelect.h"

using engine::Director;
using engine::ui::Button;
using engine::ui::Helper;

namespace {

class PausePanelTest : public HudTest {
protected:
    PausePanel* panel() { return hud_->getPausePanel(); }
    void pause() {
        hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
        h_.frames(1);
    }
    bool tap(const std::string& name) {
        const bool found = h_.tapNode(name);
        h_.frames(2);
        return found;
    }
    // The way a player comes to a battle: the menu, the map over it, and the battle over the map.
    void startFromTheMap() {
        auto& scenes = h_.game().scenes();
        Director::getInstance()->runWithScene(scenes.create(scene_names::kMenu));
        h_.frames(2);
        Director::getInstance()->pushScene(scenes.create(scene_names::kWorldSelect));
        h_.frames(2);
        Director::getInstance()->pushScene(scenes.create(scene_names::kBattle));
        h_.frames(8);
        battle_ = dynamic_cast<DefenderMain*>(Util::gameLayer());
        hud_ = dynamic_cast<GameHUD*>(Util::hudLayer());
        ASSERT_NE(hud_, nullptr);
    }
    int totalKills() { return h_.game().store().getCount(StoreEngine::kTotalKills); }
};

}  // namespace

TEST_F(PausePanelTest, PausingShowsThePanelWithItsWaysOutAndTheSoundSwitches) {
    start();
    EXPECT_FALSE(panel()->isShowing());
    pause();
    ASSERT_TRUE(panel()->isShowing());
    EXPECT_TRUE(hud_->getResumeButton()->isVisible());
    for (const char* name :
         {"resume_button", "restart_button", "map_button", "sound_switch", "music_switch", "effects_switch"})
        EXPECT_NE(h_.findVisibleNode(name), nullptr) << name;
    EXPECT_FALSE(panel()->isAsking());
    ASSERT_TRUE(tap("resume_button"));
    EXPECT_FALSE(panel()->isShowing());
    EXPECT_FALSE(battle_->isPaused());
}

// The switches are the settings' own: what they change holds in the menu and at the next launch.
TEST_F(PausePanelTest, TheSoundSwitchesChangeTheStoredSoundAtOnce) {
    auto& settings = h_.game().settings();
    settings.setBoolForKey(kSoundSetting, true);
    start();
    pause();
    auto picture = [](const char* name) {
        auto* b = dynamic_cast<Button*>(Helper::seekNodeByName(Util::hudLayer(), name));
        return b ? b->getRendererNormal()->getTexture()->getName() : std::string("<missing>");
    };
    ASSERT_TRUE(tap("music_switch"));
    EXPECT_FALSE(settings.getBoolForKey(kMusicSetting, true));
    EXPECT_FLOAT_EQ(h_.audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(h_.audio().getEffectsVolume(), kEffectsVolume);
    EXPECT_NE(picture("music_switch").find("switch_off.png"), std::string::npos);
    ASSERT_TRUE(tap("sound_switch"));
    EXPECT_FALSE(settings.getBoolForKey(kSoundSetting, true));
    EXPECT_FLOAT_EQ(h_.audio().getEffectsVolume(), 0.0f);
    EXPECT_FALSE(panel()->getSwitches()->effects()->isEnabled()) << "under a master that is off";
    ASSERT_TRUE(tap("sound_switch"));
    EXPECT_FLOAT_EQ(h_.audio().getEffectsVolume(), kEffectsVolume);
    EXPECT_FLOAT_EQ(h_.audio().getBackgroundMusicVolume(), 0.0f) << "music keeps its own switch";
    EXPECT_TRUE(panel()->isShowing()) << "and the battle stays paused";
}

// Before the first wave or shot there is nothing to lose: the panel's ways out go at once.
TEST_F(PausePanelTest, ABattleNotYetBegunIsLeftWithoutAQuestion) {
    start({1, 4});
    ASSERT_FALSE(battle_->hasProgress());
    pause();
    // Held, so that the old HUD is still there to be told apart from the new one.
    const engine::RefPtr<GameHUD> before(hud_);
    ASSERT_TRUE(tap("restart_button"));
    EXPECT_FALSE(before->getPausePanel() && before->getPausePanel()->isAsking());
    auto* again = dynamic_cast<GameHUD*>(Util::hudLayer());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, before.get()) << "a new battle of the same level";
    EXPECT_EQ(again->getLevelCode(), 14);
    EXPECT_FALSE(again->isPaused());
}

TEST_F(PausePanelTest, LeavingABattleUnderWayAsksFirstAndBackOrStayKeepsIt) {
    start();
    h_.tap({1200, 600});  // a shot: the battle has begun
    ASSERT_TRUE(battle_->hasProgress());
    pause();
    for (const char* button : {"restart_button", "map_button"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(tap(button));
        ASSERT_TRUE(panel()->isAsking());
        EXPECT_EQ(Util::hudLayer(), hud_) << "nothing left yet";
        h_.pressBack();
        h_.frames(1);
        EXPECT_FALSE(panel()->isAsking());
        EXPECT_TRUE(panel()->isShowing()) << "Back answers the question, not the pause";
        EXPECT_TRUE(battle_->isPaused());
        ASSERT_TRUE(tap(button));
        ASSERT_TRUE(tap("leave_no"));
        EXPECT_FALSE(panel()->isAsking());
        EXPECT_EQ(Util::hudLayer(), hud_);
    }
}

// Leaving counts the battle's kills and ends the level unwon; the map is the one the battle came
// from, with the menu under it.
TEST_F(PausePanelTest, LeavingForTheMapGoesBackToItAndCountsTheKills) {
    startFromTheMap();
    battle_->unschedule(GameWave::kWavesTimer);
    Enemy* e = bringIn(0, {700, 540});
    for (int i = 0; i < 20 && e->getState() != Enemy::LIFELESS; ++i) {
        h_.tap({700, 560});
        h_.frames(16);
    }
    ASSERT_EQ(battle_->getKills(), 1);
    pause();
    ASSERT_TRUE(tap("map_button"));
    ASSERT_TRUE(tap("leave_yes"));
    h_.frames(2);
    EXPECT_EQ(Util::hudLayer(), nullptr) << "the battle is gone";
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 2u);
    Director* d = Director::getInstance();
    ASSERT_FALSE(d->getRunningScene()->getChildren().empty());
    EXPECT_NE(dynamic_cast<WorldSelect*>(d->getRunningScene()->getChildren().front()), nullptr);
    EXPECT_EQ(totalKills(), 1);
    EXPECT_FALSE(levelAt(1, 1)->isCompleted());
    EXPECT_EQ(h_.audio().currentMusic(), kMenuMusic);

    // Back on the map goes to the menu, as from any map.
    h_.pressBack();
    h_.frames(2);
    EXPECT_EQ(d->getSceneCount(), 1u);
}

TEST_F(PausePanelTest, ABattleStartedOnItsOwnLeavesForAMapInItsPlace) {
    start();
    pause();
    ASSERT_TRUE(tap("map_button"));
    h_.frames(2);
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getSceneCount(), 1u);
    EXPECT_NE(dynamic_cast<WorldSelect*>(d->getRunningScene()->getChildren().front()), nullptr);
}
