#include "MenuFixture.h"
#include "common/PlayerOptions.h"
#include "common/Sound.h"
#include "common/Util.h"
#include "economy/StoreEngine.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"
#include "engine/ui/LoadingBar.h"
#include "online/Achievements.h"
#include "scenes/AchievementToast.h"
#include "scenes/AchievementsPanel.h"
#include "scenes/MenuScene.h"
#include "scenes/SettingsPanel.h"

using namespace engine;

namespace {

class MenuPanels : public MenuTest {
protected:
    MenuScene* menu() { return at<MenuScene>(0); }
    template <class T>
    T* panel() {
        return dynamic_cast<T*>(MenuPanel::openOn(menu()));
    }
    int fanfares() {
        int n = 0;
        for (const auto& c : h_.audio().callsOf("playEffect")) n += c.name == AchievementToast::kSound;
        return n;
    }
    // A tap where the menu's start button is; it must not reach the menu under a panel.
    void tapStart() { tapAt(ui::Helper::seekNodeByName(menu(), "StartBtn")); }
    const GameConfig& config_ = h_.game().config();
};

TEST_F(MenuPanels, TheAchievementsButtonListsEveryAchievementWithItsProgress) {
    for (int i = 0; i < 4; ++i) h_.game().achievements().incrementAchievement(config_.iceAchievementId(), 1);
    for (int i = 0; i < 12; ++i) h_.game().ledger().bookKill(1);
    h_.game().achievements().unlockAchievement(config_.nriDefeatedAchievementId());
    start("menu");
    ASSERT_TRUE(tap("LeaderBoardBtn"));
    auto* list = panel<AchievementsPanel>();
    ASSERT_NE(list, nullptr);

    const std::vector<AchievementsPanel::Line>& lines = list->getLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Achievements::kCount));
    for (int i = 0; i < Achievements::kCount; ++i)
        EXPECT_EQ(lines[i].title->getString(), Achievements::kRows[i].title) << i;
    struct Expected {
        int line;
        const char* progress;
        bool unlocked;
    } expected[] = {
        {0, "4/10", false},    {1, "0/10", false},    {3, "10/10", true},   {4, "12/100", false},
        {6, "12/2000", false}, {7, "UNLOCKED", true}, {8, "LOCKED", false}, {10, "LOCKED", false},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(lines[e.line].progress->getString(), e.progress) << Achievements::kRows[e.line].title;
        EXPECT_EQ(lines[e.line].unlocked, e.unlocked) << Achievements::kRows[e.line].title;
    }
    EXPECT_FLOAT_EQ(lines[0].bar->getPercent(), 40);
    EXPECT_EQ(lines[7].bar, nullptr) << "an achievement of one event has no bar";
    EXPECT_EQ(list->getSummary()->getString(), "2 of 11 unlocked");

    // Nothing under it can be touched; its button closes it and the menu is as it was.
    tapStart();
    h_.frames(2);
    EXPECT_EQ(depth(), 1u);
    tapAt(list->getCloseButton());
    EXPECT_EQ(panel<AchievementsPanel>(), nullptr);
    h_.frames(1);
    EXPECT_EQ(menu()->getChildByName("menu_panel"), nullptr) << "gone from the scene";
}

// Back closes what is on top, however it was opened: the credits from the info button, the credits
// over the settings, then the settings, and only then the menu's own Back quits the game.
TEST_F(MenuPanels, BackClosesTheTopmostThingFirst) {
    start("menu");
    ASSERT_TRUE(tap("InfoBtn"));
    ASSERT_TRUE(menu()->isCreditsShown());
    back();
    EXPECT_FALSE(menu()->isCreditsShown());
    EXPECT_FALSE(menu()->getCreditsOverlay()->isVisible());
    EXPECT_FALSE(director()->hasEnded());

    ASSERT_TRUE(tap("LeaderBoardBtn"));
    ASSERT_NE(panel<AchievementsPanel>(), nullptr);
    back();
    EXPECT_EQ(panel<AchievementsPanel>(), nullptr);
    EXPECT_FALSE(director()->hasEnded());

    ASSERT_TRUE(tap("SettingsBtn"));
    auto* settings = panel<SettingsPanel>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(tap("credits_button"));
    EXPECT_TRUE(menu()->isCreditsShown());
    EXPECT_FALSE(settings->isVisible()) << "the credits roll over the menu alone";
    back();
    EXPECT_FALSE(menu()->isCreditsShown());
    EXPECT_EQ(panel<SettingsPanel>(), settings);
    EXPECT_TRUE(settings->isVisible()) << "and the settings come back under them";
    back();
    EXPECT_EQ(panel<SettingsPanel>(), nullptr);
    EXPECT_FALSE(director()->hasEnded());
    EXPECT_EQ(depth(), 1u);
    back();
    EXPECT_TRUE(director()->hasEnded());
}

TEST_F(MenuPanels, MusicAndEffectsHaveSwitchesOfTheirOwnUnderTheSoundSwitch) {
    h_.game().settings().setBoolForKey("sound", true);  // as start-up leaves it
    start("menu");
    ASSERT_TRUE(tap("SettingsBtn"));
    auto* settings = panel<SettingsPanel>();
    ASSERT_NE(settings, nullptr);
    auto shows = [](ui::Button* b) { return b->getRendererNormal()->getTexture()->getName(); };
    struct Step {
        const char* tap;  // a switch, or null to look first
        float effects, music;
        bool masterOn, childrenEnabled;
        const char* musicPicture;
    } steps[] = {
        {nullptr, 0.7f, 0.5f, true, true, "switch_on.png"},
        {"music_switch", 0.7f, 0.0f, true, true, "switch_off.png"},
        {"effects_switch", 0.0f, 0.0f, true, true, "switch_off.png"},
        {"effects_switch", 0.7f, 0.0f, true, true, "switch_off.png"},
        // The master switch is the menu's sound button: both fall silent and cannot be changed.
        {"sound_switch", 0.0f, 0.0f, false, false, "switch_off.png"},
        {"music_switch", 0.0f, 0.0f, false, false, "switch_off.png"},
        // On again, each part is as its own switch left it.
        {"sound_switch", 0.7f, 0.0f, true, true, "switch_off.png"},
        {"music_switch", 0.7f, 0.5f, true, true, "switch_on.png"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tap ? s.tap : "as opened");
        if (s.tap) tapAt(ui::Helper::seekNodeByName(settings, s.tap));
        EXPECT_FLOAT_EQ(h_.audio().getEffectsVolume(), s.effects);
        EXPECT_FLOAT_EQ(h_.audio().getBackgroundMusicVolume(), s.music);
        EXPECT_EQ(h_.game().settings().getBoolForKey("sound", !s.masterOn), s.masterOn);
        EXPECT_EQ(menu()->getSoundButton()->isVisible(), s.masterOn);
        EXPECT_EQ(menu()->getSoundOffButton()->isVisible(), !s.masterOn);
        EXPECT_EQ(settings->getMusicSwitch()->isEnabled(), s.childrenEnabled);
        EXPECT_EQ(settings->getEffectsSwitch()->isEnabled(), s.childrenEnabled);
        EXPECT_NE(shows(settings->getMusicSwitch()).find(s.musicPicture), std::string::npos);
    }
    EXPECT_TRUE(h_.log().contains("DISABLE SOUND"));
    EXPECT_TRUE(h_.log().contains("ENABLE SOUND"));
}

// The options for players who need them: off as the panel opens, each kept in the save at once, the
// two lists stepping round; larger text is drawn larger at once.
TEST_F(MenuPanels, TheOptionsStepThroughTheirChoicesAndAreKept) {
    start("menu");
    ASSERT_TRUE(tap("SettingsBtn"));
    auto* settings = panel<SettingsPanel>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getTextSizeButton()->getTitleText(), "OFF");
    EXPECT_EQ(settings->getAssistButton()->getTitleText(), "OFF");
    for (const char* title : {"125 %", "150 %", "OFF"}) {
        tapAt(settings->getTextSizeButton());
        EXPECT_EQ(settings->getTextSizeButton()->getTitleText(), title);
    }
    tapAt(settings->getTextSizeButton());
    EXPECT_FLOAT_EQ(Label::getTextScale(), 1.25f);
    for (const char* title : {"90 %", "75 %", "50 %", "OFF", "90 %"}) {
        tapAt(settings->getAssistButton());
        EXPECT_EQ(settings->getAssistButton()->getTitleText(), title);
    }
    for (const char* name : {"motion_switch", "cues_switch", "captions_switch"}) tap(name);
    tap("cues_switch");  // and back off

    h_.relaunch();
    const PlayerOptions kept = PlayerOptions::read(h_.game().settings());
    EXPECT_EQ(kept.textPercent, 125);
    EXPECT_EQ(kept.assistPercent, 90);
    EXPECT_TRUE(kept.reducedMotion);
    EXPECT_FALSE(kept.cues);
    EXPECT_TRUE(kept.captions);
}

// The two switches are kept: the next menu, and the next launch, play what they let through.
TEST_F(MenuPanels, TheSwitchesHoldAtTheNextMenuAndTheNextLaunch) {
    auto& settings = h_.game().settings();
    settings.setBoolForKey(kMusicSetting, false);
    start("menu");
    EXPECT_FLOAT_EQ(h_.audio().getEffectsVolume(), 0.7f);
    EXPECT_FLOAT_EQ(h_.audio().getBackgroundMusicVolume(), 0.0f);
    settings.setBoolForKey(kMusicSetting, true);
    settings.setBoolForKey(kEffectsSetting, false);
    applySoundSetting(settings, h_.audio());
    EXPECT_FLOAT_EQ(h_.audio().getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(h_.audio().getBackgroundMusicVolume(), 0.5f);
}

TEST_F(MenuPanels, AnUnlockIsAnnouncedOnceWithItsNameAndAFanfareOverWhateverShows) {
    start("menu");
    AchievementToast* toast = AchievementToast::current();
    ASSERT_NE(toast, nullptr);
    EXPECT_FALSE(toast->isShowing());
    // The landing page of 3-1 unlocks two at once: they are told one after the other.
    h_.game().achievements().unlockAchievement(config_.beninDefeatedAchievementId());
    h_.game().achievements().unlockAchievement(config_.beninExtraAchievementId());
    h_.game().achievements().unlockAchievement(
        config_.beninDefeatedAchievementId());  // already unlocked: nothing
    EXPECT_TRUE(toast->isShowing());
    EXPECT_EQ(toast->getTitle(), "Benin Defeated");
    EXPECT_EQ(toast->queued(), 1);
    EXPECT_EQ(fanfares(), 1);
    h_.seconds(AchievementToast::kDropSeconds);
    const float top = Util::screenSize().height;
    EXPECT_LT(toast->getRibbon()->getPositionY(), top) << "in sight";

    // A scene change does not cut it short.
    ASSERT_TRUE(tap("StartBtn"));
    h_.seconds(AchievementToast::kShowSeconds - AchievementToast::kDropSeconds + 0.1f);
    EXPECT_EQ(toast->getTitle(), "Halfway Home");
    EXPECT_EQ(fanfares(), 2);
    h_.seconds(AchievementToast::kShowSeconds);
    EXPECT_FALSE(toast->isShowing());
    EXPECT_FALSE(toast->getRibbon()->isVisible());
    EXPECT_EQ(fanfares(), 2);

    // Steps that reach the total unlock, and announce, on the step that reaches it.
    for (int i = 0; i < 9; ++i) h_.game().ledger().bookKill(1);
    EXPECT_FALSE(toast->isShowing());
    h_.game().ledger().bookKill(1);
    EXPECT_EQ(toast->getTitle(), "First Arrows");
}

}  // namespace
