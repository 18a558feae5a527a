#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "app/AppDelegate.h"
#include "common/Sound.h"
#include "economy/StoreEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "engine/testing/TempFolder.h"
#include "support/GameHarness.h"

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
        GameHarness h;
        auto& settings = h.game().settings();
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
    GameHarness h;
    h.game().settings().setBoolForKey("sound", false);
    ASSERT_FALSE(h.game().store().getDecision("not_new_user"));
    h.relaunch();
    AppDelegate app(h.game());
    ASSERT_TRUE(app.applicationDidFinishLaunching("splash"));
    EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FALSE(h.game().settings().getBoolForKey("sound", true));
}

// The phone's CA bundle is read through the file layer at launch, from wherever the resources are.
TEST(LaunchTest, TheCaBundleAmongTheResourcesIsHandedToHttps) {
    GameHarness h;
    AppDelegate app(h.game());
    TempFolder extra;
    std::ofstream(extra.file(AppDelegate::kCaBundle))
        << "-----BEGIN CERTIFICATE-----\nAA==\n-----END CERTIFICATE-----\n";
    const std::vector<std::string> paths = FileUtils::getInstance().getSearchPaths();
    FileUtils::getInstance().addSearchPath(extra.path() + "/", true);
    const bool launched = app.applicationDidFinishLaunching("splash");
    FileUtils::getInstance().setSearchPaths(paths);
    ASSERT_TRUE(launched);
    EXPECT_TRUE(h.log().contains("http: https trusts the CA bundle's 1 certificate"));
}

TEST(LaunchTest, SplashShowsTheLogoAndHandsOverAfterThreeSeconds) {
    GameHarness h;
    AppDelegate app(h.game());
    ASSERT_TRUE(app.applicationDidFinishLaunching("splash"));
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

// Drawn for real (offscreen, as a window would): the first frame is the white backdrop and decodes
// no picture; the logo sheet is decoded once, when its frames show; once the poster has taken
// over, nothing of the splash is left in the caches.
TEST(LaunchTest, TheLaunchDecodesWhatItShowsOnceAndKeepsNothingOfTheSplash) {
    GameHarness h;
    AppDelegate app(h.game());
    OffscreenRenderer screen(192, 108);
    Director* director = Director::getInstance();
    director->setRenderer(&screen);
    director->setDrawEveryFrame(true);
    const std::size_t start = Texture2D::decodeCount();
    auto decodes = [&] { return Texture2D::decodeCount() - start; };
    ASSERT_TRUE(app.applicationDidFinishLaunching("splash"));

    h.frames(1);
    EXPECT_EQ(decodes(), 0u);
    EXPECT_EQ(rendertest::pixelAt(screen.surface(), 96, 54), (Color4B{255, 255, 255, 255}));
    h.seconds(1.0f);
    const std::size_t splash = decodes();
    EXPECT_GE(splash, 1u);
    EXPECT_TRUE(TextureCache::getInstance().getTextureForKey("logo.png"));
    h.seconds(1.5f);
    EXPECT_EQ(decodes(), splash);  // the sheet's later frames need no second decode

    h.seconds(1.5f);  // the poster has taken over
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("logo/0010"), nullptr);
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("logo.png"), nullptr);
    const std::size_t poster = decodes();
    h.seconds(1.0f);
    EXPECT_EQ(decodes(), poster);
    director->setRenderer(&h.renderer());
}

// Headless, nothing is decoded until a screenshot asks for the pictures, and then the screenshot
// shows them: the poster on screen is the poster picture.
TEST(LaunchTest, HeadlessDecodesNothingButWhatAScreenshotShows) {
    GameHarness h;
    AppDelegate app(h.game());
    const std::size_t start = Texture2D::decodeCount();
    ASSERT_TRUE(app.applicationDidFinishLaunching("splash"));
    h.seconds(4.5f);
    EXPECT_EQ(Texture2D::decodeCount(), start);

    TempFolder dir;
    ASSERT_TRUE(h.screenshot(dir.file("poster.png")));
    EXPECT_GT(Texture2D::decodeCount(), start);
    // Both pictures as RGBA, freed however the test ends.
    using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    auto rgba = [](const std::string& path) {
        Surface loaded(IMG_Load(path.c_str()), &SDL_FreeSurface);
        return Surface(loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr,
                       &SDL_FreeSurface);
    };
    Surface shotPicture = rgba(dir.file("poster.png"));
    Surface posterPicture = rgba(FileUtils::getInstance().fullPathForFilename("poster.jpg"));
    SDL_Surface* shot = shotPicture.get();
    SDL_Surface* picture = posterPicture.get();
    ASSERT_TRUE(shot && picture);
    ASSERT_EQ(shot->w, picture->w);
    ASSERT_EQ(shot->h, picture->h);
    double difference = 0;
    int samples = 0;
    for (int y = 8; y < shot->h; y += 16) {
        for (int x = 8; x < shot->w; x += 16, ++samples) {
            Color4B a = rendertest::pixelAt(shot, x, y), b = rendertest::pixelAt(picture, x, y);
            difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    }
    EXPECT_LT(difference / samples, 6.0);
}

TEST(LaunchTest, BackgroundPausesAndForegroundResumes) {
    GameHarness h;
    AppDelegate app(h.game());
    ASSERT_TRUE(app.applicationDidFinishLaunching("splash"));
    h.frames(1);
    app.applicationDidEnterBackground();
    EXPECT_TRUE(Director::getInstance()->isPaused());
    Scene* splash = Director::getInstance()->getRunningScene();
    h.seconds(5);  // paused: the hand-over timer does not run
    EXPECT_EQ(Director::getInstance()->getRunningScene(), splash);
    app.applicationWillEnterForeground();
    EXPECT_FALSE(Director::getInstance()->isPaused());
    h.seconds(3.5f);
    EXPECT_NE(Director::getInstance()->getRunningScene(), splash);
}

TEST(LaunchTest, UnknownStartSceneIsRefused) {
    GameHarness h;
    AppDelegate app(h.game());
    EXPECT_FALSE(app.applicationDidFinishLaunching("nowhere"));
    EXPECT_TRUE(h.log().contains("No scene named \"nowhere\""));
}

}  // namespace
