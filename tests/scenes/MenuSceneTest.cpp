/*
 * Drives the main menu through taps, the Back key and raw finger events, and checks what reaches
 * the recorders for audio, the log, the Java bridge, JNI, opened URLs and the game services. Each
 * test brings the menu up with start() and then compares the recorded calls, the visible buttons
 * and the depth of the scene stack. Settings that the menu must find at entry are written before
 * start(). Scenes opened over the menu are given time to finish their transition before their
 * layer is looked up.
 */
#include "MenuFixture.h"
#include "engine/scene/TransitionScene.h"
#include "engine/storage/SettingsStore.h"
#include "scenes/Market.h"
#include "scenes/MenuScene.h"
#include "scenes/WorldSelect.h"

using namespace engine;

namespace {

class MainMenu : public MenuTest {
protected:
    MenuScene* menu() { return at<MenuScene>(0); }
    // Checks volumes, buttons and the stored setting together, so a toggle that changes only some
    // of them fails. The menu is looked up at the root of the stack.
    void expectSound(bool on) {
        EXPECT_FLOAT_EQ(h_.audio().getEffectsVolume(), on ? 0.7f : 0.0f);
        EXPECT_FLOAT_EQ(h_.audio().getBackgroundMusicVolume(), on ? 0.5f : 0.0f);
        EXPECT_EQ(menu()->getSoundButton()->isVisible(), on);
        EXPECT_EQ(menu()->getSoundOffButton()->isVisible(), !on);
        // The default passed is the opposite of the expected value, so a setting that was never
        // stored fails too.
        EXPECT_EQ(h_.game().settings().getBoolForKey("sound", !on), on);
    }
};

TEST_F(MainMenu, StartsTheMenuMusicAndCachesAnInterstitialOnce) {
    start("menu");
    auto plays = h_.audio().callsOf("playBackgroundMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].name, "sound/deep_forest.aac");
    EXPECT_TRUE(plays[0].loop);
    // Guards the index below: the first stop must exist before its flag is read.
    ASSERT_GE(h_.audio().count("stopBackgroundMusic"), 1);
    EXPECT_FALSE(h_.audio().callsOf("stopBackgroundMusic")[0].releaseData);
    EXPECT_TRUE(h_.log().contains("cache interstitial"));
    EXPECT_EQ(bridge_.count("cacheInterstitial"), 1);
    EXPECT_TRUE(bridge_.messages()[0].params.empty());

    // Out to the world selection and back: the same menu, no second message, no music restart.
    MenuScene* before = menu();
    ASSERT_TRUE(tap("StartBtn"));
    EXPECT_NE(dynamic_cast<TransitionShrinkGrow*>(running()), nullptr);
    // Long enough for the transition to end; until then the running scene is the transition, not
    // the world selection.
    h_.seconds(0.6f);
    ASSERT_NE(top<WorldSelect>(), nullptr);
    back();
    h_.frames(1);
    EXPECT_EQ(top<MenuScene>(), before);
    EXPECT_TRUE(running()->isVisible());  // the transition that covered it hid it; it shows again
    EXPECT_EQ(bridge_.count("cacheInterstitial"), 1);
    EXPECT_EQ(h_.audio().count("playBackgroundMusic"), 1);
}

// With sound off at entry the off button shows and all is silent; each tap swaps everything.
TEST_F(MainMenu, TheSoundToggleAndItsVolumes) {
    h_.game().settings().setBoolForKey("sound", false);
    start("menu");
    expectSound(false);
    ASSERT_TRUE(tap("SoundBtn_Off"));
    EXPECT_TRUE(h_.log().contains("TAP SOUND"));
    EXPECT_TRUE(h_.log().contains("ENABLE SOUND"));
    expectSound(true);
    ASSERT_TRUE(tap("SoundBtn"));
    EXPECT_TRUE(h_.log().contains("DISABLE SOUND"));
    expectSound(false);
    // The music keeps playing at volume 0, so switching on is heard at once.
    EXPECT_TRUE(h_.audio().isBackgroundMusicPlaying());
    // The single stop dates from the menu's entry; neither toggle adds another.
    EXPECT_EQ(h_.audio().count("stopBackgroundMusic"), 1);
}

TEST_F(MainMenu, WithSoundOnTheOnButtonShows) {
    h_.game().settings().setBoolForKey("sound", true);  // as start-up leaves it
    start("menu");
    expectSound(true);
}

TEST_F(MainMenu, TheOutsideButtons) {
    start("menu");
    // Entering the menu already sent the interstitial message, so without this the count and index
    // checked after the last button would be off by one.
    bridge_.clearMessages();
    ASSERT_TRUE(tap("LeaderBoardBtn"));
    ASSERT_EQ(gpgs_.size(), 1u);
    EXPECT_EQ(gpgs_[0].operation, "ShowAchievements");
    back();  // closes the achievements that it opened (AchievementsPanelTest)

    ASSERT_TRUE(tap("MoreBtn"));
    EXPECT_EQ(urls_.opened(), std::vector<std::string>{h_.game().config().moreGamesUrl()});
    EXPECT_FALSE(urls_.opened()[0].empty());

    ASSERT_TRUE(tap("FB_btn"));
    ASSERT_EQ(jni_.size(), 1u);
    EXPECT_EQ(jni_[0].className, "me/drelko/kobar/AppActivity");
    EXPECT_EQ(jni_[0].methodName, "fbLike");
    EXPECT_EQ(jni_[0].signature, "()V");
    EXPECT_FALSE(jni_[0].found);

    ASSERT_TRUE(tap("TW_btn"));
    ASSERT_EQ(bridge_.messages().size(), 1u);
    EXPECT_EQ(bridge_.messages()[0].name, "openTwitterFanPage");
    EXPECT_TRUE(bridge_.messages()[0].params.empty());
    EXPECT_EQ(depth(), 1u);
}

TEST_F(MainMenu, InfoOpensTheCreditsAndStoreSlidesInTheArmoury) {
    start("menu");
    ASSERT_TRUE(tap("InfoBtn"));
    EXPECT_TRUE(menu()->isCreditsShown());
    tapAt(menu()->getCreditsOverlay());
    EXPECT_FALSE(menu()->isCreditsShown());

    ASSERT_TRUE(tap("StoreBtn"));
    EXPECT_NE(dynamic_cast<TransitionMoveInT*>(running()), nullptr);
    h_.seconds(0.6f);
    auto* market = top<Market>();
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(market->getParentScene(), MENU_SCENE);
    ASSERT_TRUE(tap("backbtn"));
    h_.frames(1);
    // The running layer equals the root one, so the armoury was popped and no second menu was
    // made.
    EXPECT_EQ(top<MenuScene>(), menu());
}

// Touches that begin and end apart, or are cancelled, do not press a button.
TEST_F(MainMenu, ButtonsActOnlyWhenTheTouchEndsOverThem) {
    start("menu");
    Node* startBtn = ui::Helper::seekNodeByName(running(), "StartBtn");
    Vec2 centre = startBtn->convertToWorldSpace(
        {startBtn->getContentSize().width / 2, startBtn->getContentSize().height / 2});
    h_.finger().down(centre);
    // The finger leaves the button by 300 units before it lifts. A press would push the world
    // selection, so a depth of 1 shows that none was counted.
    h_.finger().move({centre.x, centre.y + 300});
    h_.finger().up({centre.x, centre.y + 300});
    h_.frames(2);
    EXPECT_EQ(depth(), 1u);
    h_.finger().down(centre);
    // Cancelled while still over the button, so position cannot be what stops the press here.
    h_.finger().cancel(centre);
    h_.frames(2);
    EXPECT_EQ(depth(), 1u);
}

}  // namespace
