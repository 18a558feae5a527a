#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "common/Sound.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// The three cases of the launch-time sound rule.
TEST(LaunchTest, SoundRule) {
    struct Case {
        const char* what;
        std::optional<bool> storedSound;
        bool notNewUser;
        float effects, music;
        bool soundAfter;
    } cases[] = {
        {"first launch", std::nullopt, false, 0.7f, 0.5f, true},
        {"returning player with sound off", false, true, 0.0f, 0.0f, false},
        {"sound off but still a new player", false, false, 0.7f, 0.5f, true},
        {"returning player with sound on", true, true, 0.7f, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        auto& settings = SettingsStore::getInstance();
        if (c.storedSound) settings.setBoolForKey("sound", *c.storedSound);
        applySoundSetting(settings, h.audio(), c.notNewUser);
        EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), c.effects);
        EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), c.music);
        EXPECT_EQ(settings.getBoolForKey("sound", !c.soundAfter), c.soundAfter);
        EXPECT_TRUE(settings.hasKey("sound"));
    }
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
