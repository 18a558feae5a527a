/*
 * Checks how two kinds of progress bar turn a percentage into a drawn part of a picture. The
 * LoadingBar tests read back the percentage, the quad that the bar fills in and the enabled flag.
 * The ProgressTimer tests first read its visible window as fractions of the picture, then draw
 * through a recording renderer to see that window arrive as vertices. Each test sets up its own
 * scene and makes the textures it names before it creates a node from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiTestSupport.h"
#include "engine/node/Sprite.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ProgressTimer.h"

namespace engine::ui {
namespace {

TEST(LoadingBar, ClampsThePercentage) {
    test::UiScene ui;
    test::makeTexture("bar.png", 400, 20);
    LoadingBar* bar = LoadingBar::create("bar.png", 100);
    const struct {
        float in, out;
    } cases[] = {{42, 42},
                 {0, 0},
                 {100, 100},
                 {-5, 0},
                 {150, 100},
                 {1e30f, 100},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {-std::numeric_limits<float>::infinity(), 0}};
    // Exact equality works here because each expected value is a whole number. The NaN row needs 0
    // back: a stored NaN would fail even against itself, since NaN equals nothing.
    for (auto c : cases) {
        bar->setPercent(c.in);
        EXPECT_EQ(bar->getPercent(), c.out) << "set " << c.in;
    }
}

TEST(LoadingBar, DrawsThePartOfItsPictureOnItsSide) {
    test::UiScene ui;
    test::makeTexture("bar.png", 400, 20);
    LoadingBar* bar = LoadingBar::create("bar.png", 25);
    bar->setAnchorPoint({0, 0});
    EXPECT_EQ(bar->getContentSize(), Size(400, 20));

    Vertex q[4];
    // 25 percent of a 400 wide picture ends at x 100 and at u 0.25. Edge and texture coordinate
    // shrink together, so the picture is cut off and not squeezed.
    ASSERT_TRUE(bar->fillBarQuad(AffineTransform::identity(), q));
    EXPECT_FLOAT_EQ(q[0].x, 0);
    EXPECT_FLOAT_EQ(q[1].x, 100);
    EXPECT_FLOAT_EQ(q[3].y, 20);
    EXPECT_FLOAT_EQ(q[0].u, 0);
    EXPECT_FLOAT_EQ(q[1].u, 0.25f);

    // The same quarter now hangs on the right edge: it starts at 400 - 100 = 300, and u runs from
    // 0.75 to 1.
    bar->setDirection(LoadingBar::Direction::RIGHT);
    ASSERT_TRUE(bar->fillBarQuad(AffineTransform::identity(), q));
    EXPECT_FLOAT_EQ(q[0].x, 300);
    EXPECT_FLOAT_EQ(q[1].x, 400);
    EXPECT_FLOAT_EQ(q[0].u, 0.75f);
    EXPECT_FLOAT_EQ(q[1].u, 1);

    // With nothing to show the call returns false, so a caller must look at the result before it
    // uses the quad.
    bar->setPercent(0);
    EXPECT_FALSE(bar->fillBarQuad(AffineTransform::identity(), q));
}

TEST(LoadingBar, DisabledIsAFlagTheHudCanRead) {
    test::UiScene ui;
    LoadingBar* bar = LoadingBar::create();
    EXPECT_TRUE(bar->isEnabled());
    bar->setEnabled(false);
    EXPECT_FALSE(bar->isEnabled());
}

TEST(ProgressTimer, BarWindowFollowsMidpointAndRate) {
    test::UiScene ui;
    test::makeTexture("life.png", 100, 10);
    ProgressTimer* t = ProgressTimer::create(Sprite::create("life.png"));
    t->setType(ProgressTimer::Type::BAR);
    EXPECT_EQ(t->getContentSize(), Size(100, 10));
    const struct {
        Vec2 mid, rate;
        float percent;
        Vec2 min, max;
    } cases[] = {
        // The enemy life bar: fills from the left, shortens from the right.
        {{0, 0}, {1, 0}, 40, {0, 0}, {0.4f, 1}}, {{0, 0}, {1, 0}, 100, {0, 0}, {1, 1}},
        {{1, 0}, {1, 0}, 40, {0.6f, 0}, {1, 1}}, {{0.5f, 0.5f}, {1, 0}, 50, {0.25f, 0}, {0.75f, 1}},
        {{0, 0}, {0, 1}, 30, {0, 0}, {1, 0.3f}}, {{0, 0}, {1, 0}, 0, {0, 0}, {0, 1}},
    };
    // The window spreads from the midpoint along the axis whose rate is 1. Midpoint 0.5 at 50
    // percent gives 0.5 - 0.5 * 0.5 = 0.25 up to 0.75. An axis with rate 0 stays full, so 0
    // percent gives a window of no width but full height.
    for (const auto& c : cases) {
        t->setMidpoint(c.mid);
        t->setBarChangeRate(c.rate);
        t->setPercentage(c.percent);
        Vec2 lo, hi;
        t->visibleWindow(lo, hi);
        EXPECT_NEAR(lo.x, c.min.x, 1e-6) << c.percent;
        EXPECT_NEAR(lo.y, c.min.y, 1e-6) << c.percent;
        EXPECT_NEAR(hi.x, c.max.x, 1e-6) << c.percent;
        EXPECT_NEAR(hi.y, c.max.y, 1e-6) << c.percent;
    }
    t->setPercentage(250);
    EXPECT_EQ(t->getPercentage(), 100);
}

TEST(ProgressTimer, DrawsTheWindowWithItsOpacity) {
    test::UiScene ui;
    test::makeTexture("life.png", 100, 10);
    ProgressTimer* t = ProgressTimer::create(Sprite::create("life.png"));
    t->setType(ProgressTimer::Type::BAR);
    t->setMidpoint({0, 0});
    t->setBarChangeRate({1, 0});
    t->setPercentage(40);
    t->setAnchorPoint({0, 0});
    t->setOpacity(128);
    test::RecordingRenderer r;
    t->visit(&r, AffineTransform::identity());
    // The assertion ends the test when nothing was drawn; batches[0] below would otherwise read
    // past the end.
    ASSERT_EQ(r.batches.size(), 1u);
    const auto& v = r.batches[0].vertices;
    EXPECT_FLOAT_EQ(v[0].x, 0);
    EXPECT_FLOAT_EQ(v[1].x, 40);
    EXPECT_FLOAT_EQ(v[1].u, 0.4f);
    EXPECT_EQ(v[0].color.a, 128);
}

}  // namespace
}  // namespace engine::ui
