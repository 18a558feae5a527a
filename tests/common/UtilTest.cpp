/*
 * Checks the game's shared helpers against a running harness: finding the battle's layers by tag,
 * stretching a sprite over the screen, building an animation from numbered frames, and passing ad
 * calls to a plugin. Several of these work on state that outlives a test, such as the frame cache,
 * the art scale and the ads plugin, so the tests put it back before they end.
 */
#include <gtest/gtest.h>

#include "common/Util.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "support/GameHarness.h"

#include <SDL.h>

using namespace engine;

namespace {

Texture2D* blankTexture(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    return Texture2D::createWithSurface(s, "blank");
}

TEST(UtilTest, LayersAreFoundOnlyInTheBattleScene) {
    GameHarness h;
    // The battle's tag, some other tag and no tag at all. The layers are the same each time, so a
    // null result can come only from the scene's tag.
    for (int sceneTag : {Util::kBattleSceneTag, 9, Node::kInvalidTag}) {
        SCOPED_TRACE(sceneTag);
        auto* scene = Scene::create();
        scene->setTag(sceneTag);
        auto* game = Layer::create();
        auto* hud = Layer::create();
        scene->addChild(game, 0, Util::kGameLayerTag);
        scene->addChild(hud, 1, Util::kHudLayerTag);
        if (Director::getInstance()->getRunningScene())
            Director::getInstance()->replaceScene(scene);
        else
            Director::getInstance()->runWithScene(scene);
        // Lets the director take up the new scene before the layers are looked up.
        h.frames(1);
        bool battle = sceneTag == Util::kBattleSceneTag;
        EXPECT_EQ(Util::gameLayer(), battle ? game : nullptr);
        EXPECT_EQ(Util::hudLayer(), battle ? hud : nullptr);
        // No layer here has this tag, so even the battle scene gives null.
        EXPECT_EQ(Util::layerWithTag(3), nullptr);
    }
}

TEST(UtilTest, ScaleSpriteCoversTheScreenPerAxis) {
    GameHarness h;
    struct Case {
        // Each factor is the 1920x1080 screen divided by the texture, axis by axis: 1920 / 1000 =
        // 1.92 and 1080 / 1080 = 1. The picture's proportions are not kept.
        int w, h;
        float sx, sy;
    } cases[] = {{960, 540, 2.0f, 2.0f}, {1000, 1080, 1.92f, 1.0f}, {1920, 2160, 1.0f, 0.5f}};
    for (auto c : cases) {
        auto* s = Sprite::createWithTexture(blankTexture(c.w, c.h));
        Util::scaleSprite(s);
        EXPECT_FLOAT_EQ(s->getScaleX(), c.sx);
        EXPECT_FLOAT_EQ(s->getScaleY(), c.sy);
    }
}

TEST(UtilTest, AnimationWithFramesCollectsZeroPaddedNamesInOrder) {
    GameHarness h;
    auto* tex = blankTexture(64, 64);
    for (int i : {3, 4, 5, 12})
        SpriteFrameCache::getInstance().addSpriteFrame(
            SpriteFrame::create(tex, Rect(0, 0, 8, 8)),
            "bh/" + std::string(i < 10 ? "000" : "00") + std::to_string(i));
    // Both ends are included, so 3 to 3 is one frame.
    auto* one = Util::getAnimationWithFrames(3, 3);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->getAnimation()->getFrames().size(), 1u);
    EXPECT_EQ(one->getAnimation()->getFrames()[0],
              SpriteFrameCache::getInstance().getSpriteFrameByName("bh/0003"));
    EXPECT_FLOAT_EQ(one->getAnimation()->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(one->getAnimation()->getLoops(), 1u);
    // A first number above the last gives an animation without frames, not null.
    EXPECT_EQ(Util::getAnimationWithFrames(5, 4)->getAnimation()->getFrames().size(), 0u);
    // Ten numbers are asked for, of which 3, 4, 5 and 12 exist.
    EXPECT_EQ(Util::getAnimationWithFrames(3, 12)->getAnimation()->getFrames().size(),
              4u);  // gaps are skipped
    // The cache is shared by the whole process; frames left in it could be found by later tests.
    SpriteFrameCache::getInstance().removeSpriteFrames();
}

TEST(UtilTest, ScalesAndAdsDefaults) {
    EXPECT_FLOAT_EQ(Util::getArtScaleFactor(), 1.0f);
    Util::setArtScaleFactor(2);
    EXPECT_FLOAT_EQ(Util::getArtScaleFactor(), 2.0f);
    Util::setArtScaleFactor(1);
    // No ads package stored: showing and hiding do nothing.
    LogCapture log;
    Util::showAds();
    Util::hideAds();
    // Has to come before a plugin is set, since the same capture later holds this very line.
    EXPECT_FALSE(log.contains("Trying to show ads... Google Admob"));
    DesktopAdsPlugin ads;
    Util::setAdsPlugin(&ads);
    Util::showAds();
    Util::hideAds();
    // `ads` is a local, so Util must let go of it before the test returns.
    Util::setAdsPlugin(nullptr);
    EXPECT_TRUE(log.contains("Trying to show ads... Google Admob"));
    ASSERT_EQ(ads.calls().size(), 2u);
    // Calls are kept in order: the first is from showAds, the second from hideAds.
    EXPECT_EQ(ads.calls()[0].position, 5);
    EXPECT_EQ(ads.calls()[0].info.at("AdmobType"), "1");
    EXPECT_EQ(ads.calls()[1].info.at("AdmobSizeEnum"), "1");
}

}  // namespace
