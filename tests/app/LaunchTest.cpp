#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "common/Sound.h"
#include "economy/StoreEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// The launch-time sound rule: defaults only on the first launch, the stored choice after that.
TEST(LaunchTest, SoundRule) {
    struct Case {
        const char* what;
        std::optional<bool> storedSound;
        float effects, music;
        bool soundAfter;
    } cases[] = {
        {"first launch", std::nullopt, 0.7f, 0.5f, true},
        {"sound off", false, 0.0f, 0.0f, false},
        {"sound on", true, 0.7f, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        auto& settings = SettingsStore::getInstance();
        if (c.storedSound) settings.setBoolForKey("sound", *c.storedSound);
        applySoundSetting(settings, h.audio());
        EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), c.effects);
        EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), c.music);
        EXPECT_EQ(settings.getBoolForKey("sound", !c.soundAfter), c.soundAfter);
        EXPECT_TRUE(settings.hasKey("sound"));
    }
}

// A player who muted in the main menu before their first battle is still a new player at the
// next launch, and still muted.
TEST(LaunchTest, MutingBeforeTheFirstBattleHoldsAcrossALaunch) {
    Harness h;
    SettingsStore::getInstance().setBoolForKey("sound", false);
    ASSERT_FALSE(StoreEngine::getInstance()->getDecision("not_new_user"));
    h.reopenDatabase();
    ASSERT_TRUE(AppDelegate::getInstance().applicationDidFinishLaunching("splash"));
    EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FALSE(SettingsStore::getInstance().getBoolForKey("sound", true));
}

TEST(LaunchTest, SplashShowsTheLogoAndHandsOverAfterThreeSeconds) {
    Harness h;
    ASSERT_TRUE(AppDelegate::getInstance().applicationDidFinishLaunching("splash"));
    h.frames(1);
    EXPECT_TRUE(h.log().contains("Starting splash screen"));
    auto plays = h.audio().callsOf("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].name.find("logosound"), std::string::npos);
    Scene* splash = Director::getInstance()->getRunningScene();
    h.seconds(2.9f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), splash);
    // Touches and the Back key do nothing on the splash.
    h.tap({960, 540});
    h.pressBack();
    h.seconds(0.2f);
    EXPECT_NE(Director::getInstance()->getRunningScene(), splash);  // the fade has begun
    h.seconds(0.6f);
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u);
    EXPECT_FALSE(Director::getInstance()->hasEnded());
}

TEST(LaunchTest, BackgroundPausesAndForegroundResumes) {
    Harness h;
    ASSERT_TRUE(AppDelegate::getInstance().applicationDidFinishLaunching("splash"));
    h.frames(1);
    AppDelegate::getInstance().applicationDidEnterBackground();
    EXPECT_TRUE(Director::getInstance()->isPaused());
    Scene* splash = Director::getInstance()->getRunningScene();
    h.seconds(5);  // paused: the hand-over timer does not run
    EXPECT_EQ(Director::getInstance()->getRunningScene(), splash);
    AppDelegate::getInstance().applicationWillEnterForeground();
    EXPECT_FALSE(Director::getInstance()->isPaused());
    h.seconds(3.5f);
    EXPECT_NE(Director::getInstance()->getRunningScene(), splash);
}

TEST(LaunchTest, UnknownStartSceneIsRefused) {
    Harness h;
    EXPECT_FALSE(AppDelegate::getInstance().applicationDidFinishLaunching("nowhere"));
    EXPECT_TRUE(h.log().contains("No scene named \"nowhere\""));
}

}  // namespace
