/*
 * Loads the skeleton files from the resources folder and checks that they suit the game: the
 * animations, skins and textures exist, the figures match their hit boxes, and the motions really
 * move. The enemy tests run once per table entry and step the nodes directly, without the
 * director's loop. The drawing tests render a node off screen, reduce the picture to a few pixel
 * statistics and compare these between two states of the same node. Search paths are shared
 * through a singleton, so the fixture puts back what it found.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonDataCache.h"

using namespace engine;

namespace {

// The skeletons the battle loads, with the skins it sets and the hit boxes it gives them.
struct Shipped {
    // Also the stem of the .json and .atlas files, and the suffix of the test names.
    const char* name;
    // May be empty; then the loading test sets no skin and the default stays.
    std::vector<std::string> skins;
    float boxWidth, boxHeight;
};

const Shipped kEnemies[] = {
    {"shortenemy", {"level1", "level2", "level3"}, 90, 175},
    {"herbert", {"level1", "level2", "level3"}, 140, 370},
    {"superman", {"level1", "level2", "level3"}, 240, 370},
    {"greengiant", {}, 200, 480},
    {"rider", {}, 180, 370},
    {"yellowmasq", {"yellowmasq"}, 115, 320},
    {"maskedenemy", {"maskedenemygreen"}, 160, 390},
    {"masquerade4", {}, 190, 350},
    {"snailhead", {}, 110, 320},
};

class ShippedSkeletonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        saved_ = FileUtils::getInstance().getSearchPaths();
        // The build has to define KOBAR_SOURCE_DIR as a string literal, so that the files are
        // found whatever the working directory is.
        FileUtils::getInstance().setSearchPaths({std::string(KOBAR_SOURCE_DIR) + "/resources/"});
    }
    void TearDown() override {
        FileUtils::getInstance().setSearchPaths(saved_);
        AutoreleasePool::getInstance().clear();
        Director::getInstance()->reset();
    }
    // Restarts the animation on each call and then advances in whole frames, so 0.01 s still means
    // one update of 1/60 s. The assertion leaves this function only; the calling test goes on.
    static void play(SkeletonAnimation* node, const char* anim, bool loop, float seconds) {
        ASSERT_NE(node->setAnimation(0, anim, loop), nullptr);
        for (float t = 0; t < seconds; t += 1.0f / 60) node->update(1.0f / 60);
    }
    std::vector<std::string> saved_;
};

class EveryEnemy : public ShippedSkeletonsTest, public ::testing::WithParamInterface<Shipped> {};

TEST_P(EveryEnemy, LoadsWithItsSkinsAndFitsItsHitBox) {
    const Shipped& e = GetParam();
    LogCapture logs;
    RefPtr<SkeletonAnimation> node =
        SkeletonAnimation::createWithFiles(std::string(e.name) + ".json", std::string(e.name) + ".atlas", 1);
    ASSERT_TRUE(node) << (logs.lines().empty() ? "" : logs.lines()[0]);
    for (const char* a : {"walk", "attack", "fall"}) EXPECT_TRUE(node->hasAnimation(a)) << a;
    // The skins are set one after another, so the last one in the list is worn for the checks
    // below.
    for (const auto& s : e.skins) EXPECT_TRUE(node->setSkin(s)) << s;
    // Every attachment has its page texture.
    for (const auto& slot : node->getSkeleton().getSlots()) {
        if (slot.attachment) {
            EXPECT_NE(slot.attachment->texture, nullptr) << slot.data->name;
        }
    }

    // Standing: about as tall as the hit box, feet on the ground (a weapon's tip may touch it),
    // centred on the origin.
    Rect box = node->getSkeletonBoundingBox();
    // For a box 370 high the top may lie 44.4 units off and the lowest point 18.5; for one 140
    // wide the middle must stay within 70 of the origin.
    EXPECT_NEAR(box.getMaxY(), e.boxHeight, e.boxHeight * 0.12f) << e.name;
    EXPECT_NEAR(box.getMinY(), 0, e.boxHeight * 0.05f) << e.name;
    EXPECT_LT(std::abs(box.getMidX()), e.boxWidth * 0.5f) << e.name;
    // Catches a problem that was only logged while the loading itself succeeded.
    EXPECT_TRUE(logs.lines().empty());
}

TEST_P(EveryEnemy, WalksStrikesAndFallsFlat) {
    const Shipped& e = GetParam();
    RefPtr<SkeletonAnimation> node = SkeletonAnimation::createWithStem(e.name);
    ASSERT_TRUE(node);
    Skeleton& sk = node->getSkeleton();
    auto where = [&](const char* bone) {
        // The bones take the last update's pose when the skeleton is asked for, and their world
        // transforms when brought up to date.
        Skeleton& posed = node->getSkeleton();
        posed.updateWorldTransform();
        const Bone* b = posed.findBone(bone);
        // A missing bone gives the origin each time, so the distance comes out as zero and the
        // check fails without a crash.
        return b ? Vec2{b->world.tx, b->world.ty} : Vec2{};
    };
    // The skeletons do not agree on the name of this bone, so the one that exists is chosen.
    const char* foot = sk.findBone("shinF") ? "shinF" : "shinFL";
    // A step's two ends: the start and half way through the cycle.
    float step = sk.getData()->findAnimation("walk")->duration;
    play(node.get(), "walk", true, 0.01f);
    Vec2 footA = where(foot);
    // The walk starts over here, so this pose is half a cycle from the start and not from the pose
    // measured before.
    play(node.get(), "walk", true, step * 0.5f);
    EXPECT_GT(footA.distance(where(foot)), 4) << "the legs swing";

    const char* hand = "weapon";
    play(node.get(), "attack", true, 0.35f);
    Vec2 raised = where(hand);
    // Again counted from the start of the attack: 0.5 s, not 0.35 + 0.5.
    play(node.get(), "attack", true, 0.5f);
    Vec2 struck = where(hand);
    EXPECT_GT(raised.distance(struck), 20) << "the weapon swings";
    EXPECT_LT(struck.x, raised.x) << "the blow lands towards the wall on the left";

    int completions = 0;
    // The comparison adds 1 for fall and 0 for other names, so the walk played afterwards cannot
    // change the count.
    node->setCompleteListener([&](int, const std::string& name, int) { completions += name == "fall"; });
    play(node.get(), "fall", false, 3);
    EXPECT_EQ(completions, 1);
    Rect lying = node->getSkeletonBoundingBox();
    EXPECT_LT(lying.getMaxY(), e.boxHeight * 0.65f) << "lies down";
    EXPECT_GT(lying.getMinY(), -e.boxHeight * 0.2f) << "stays above the ground";
    // Back to walking: the set-up pose and the walk undo the fall.
    play(node.get(), "walk", true, 0.1f);
    // Higher than the 0.65 allowed for a lying figure, so the two states cannot be mistaken for
    // each other.
    EXPECT_GT(node->getSkeletonBoundingBox().getMaxY(), e.boxHeight * 0.85f);
}

INSTANTIATE_TEST_SUITE_P(Enemies, EveryEnemy, ::testing::ValuesIn(kEnemies),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ShippedSkeletonsTest, TheSpiritScares) {
    RefPtr<SkeletonAnimation> ghost =
        SkeletonAnimation::createWithFiles("skeleton.json", "skeleton.atlas", 0.5f);
    ASSERT_TRUE(ghost);
    Rect still = ghost->getSkeletonBoundingBox();
    EXPECT_NEAR(still.size.height, 230, 40);  // drawn about 460 tall, shown at half size
    play(ghost.get(), "scare", true, 0.3f);
    EXPECT_GT(ghost->getSkeletonBoundingBox().size.height, still.size.height);
}

TEST_F(ShippedSkeletonsTest, LoadsEachFileOnce) {
    // The cache outlives a test, and entries left by earlier ones would spoil the size check at
    // the end.
    SkeletonDataCache::getInstance().clear();
    RefPtr<SkeletonAnimation> a = SkeletonAnimation::createWithStem("herbert");
    RefPtr<SkeletonAnimation> b = SkeletonAnimation::createWithStem("herbert");
    ASSERT_TRUE(a && b);
    // Both nodes point to the same loaded data, while each keeps a skeleton of its own for its
    // pose.
    EXPECT_EQ(a->getSkeleton().getData(), b->getSkeleton().getData());
    EXPECT_EQ(SkeletonDataCache::getInstance().size(), 1u);
}

// Drawn pixels: how many differ from the background, and their left and right ends.
struct Coverage {
    // The starting ends are chosen so that the first drawn pixel replaces both; with nothing drawn
    // minX stays above maxX.
    int count = 0, minX = 1 << 30, maxX = -1;
    // Channel sums over the counted pixels. A full 400 x 300 picture gives at most 120000 x 255 =
    // 30.6 million, which fits even a 32-bit long.
    long red = 0, blue = 0;
};

Coverage render(SkeletonAnimation* node) {
    OffscreenRenderer r(400, 300);
    r.setDesignSize(Size{400, 300});
    r.beginFrame(Color4B{0, 0, 0, 255});
    node->visit(&r, AffineTransform::identity());
    r.endFrame();
    SDL_Surface* s = r.readPixels();
    Coverage c;
    // A failed read looks like an empty picture, which is why the callers first assert that the
    // plain figure has enough pixels.
    if (!s) return c;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Rows are stepped by pitch, since a surface may pad them beyond width times four
            // bytes.
            const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // Leaves out the black background along with nearly black parts of the figure:
            // channels of 10, 10 and 9 add up to 29 and are skipped, three times 10 is counted.
            if (p[0] + p[1] + p[2] < 30) continue;
            ++c.count;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
            c.red += p[0];
            c.blue += p[2];
        }
    // The surface belongs to the caller and has to be freed here, after the last look at its
    // pixels.
    SDL_FreeSurface(s);
    return c;
}

TEST_F(ShippedSkeletonsTest, DrawsMirrorsTintsAndFadesThroughTheRenderer) {
    RefPtr<SkeletonAnimation> node = SkeletonAnimation::createWithStem("shortenemy");
    ASSERT_TRUE(node);
    node->setPosition(200, 40);
    node->setAnimation(0, "attack", true);
    node->update(0.5f);  // striking: clearly lopsided towards the left
    Coverage plain = render(node.get());
    ASSERT_GT(plain.count, 2000);

    node->setRotationSkewY(180);
    Coverage mirrored = render(node.get());
    EXPECT_NEAR(mirrored.count, plain.count, plain.count * 0.03);
    // The figure turns about x 200, the middle of the picture, so column x lands on 399 - x: a
    // right end at 250 becomes a left end at 149.
    EXPECT_NEAR(mirrored.minX, 400 - 1 - plain.maxX, 2);
    EXPECT_NEAR(mirrored.maxX, 400 - 1 - plain.minX, 2);
    node->setRotationSkewY(0);

    node->setColor(Color3B{128, 128, 255});  // the frozen tint
    Coverage frozen = render(node.get());
    // Less than 70 percent of the red may remain, where 128 / 255 would give about half; the blue
    // has to keep at least 90 percent.
    EXPECT_LT(frozen.red * 10, plain.red * 7);
    EXPECT_GE(frozen.blue * 10, plain.blue * 9);

    node->setColor(Color3B::white());
    node->setOpacity(0);
    EXPECT_EQ(render(node.get()).count, 0);
}

}  // namespace

namespace {

TEST_F(ShippedSkeletonsTest, AFlashBrightensTheFigureWithinItsOwnOutlineAndGoesAgain) {
    RefPtr<SkeletonAnimation> node = SkeletonAnimation::createWithStem("herbert");
    ASSERT_TRUE(node);
    node->setPosition(200, 20);
    // At 0.6 a figure about 370 high takes some 222 units, and from y 20 it ends near 242, inside
    // the 300 of the picture.
    node->setScale(0.6f);
    Coverage plain = render(node.get());
    ASSERT_GT(plain.count, 2000);

    node->setFlash(1);
    Coverage flashed = render(node.get());
    EXPECT_NEAR(flashed.count, plain.count, plain.count * 0.02) << "no pixel outside the figure";
    EXPECT_EQ(flashed.minX, plain.minX);
    EXPECT_EQ(flashed.maxX, plain.maxX);
    // More than 1.3 times the red, written in whole numbers.
    EXPECT_GT(flashed.red * 10, plain.red * 13);

    node->setFlash(7);  // held to full
    EXPECT_EQ(node->getFlash(), 1);
    node->setFlash(0);
    Coverage after = render(node.get());
    // Exact equality holds because the node was not moved or advanced in between; a remainder of
    // the flash would change the sums.
    EXPECT_EQ(after.count, plain.count);
    EXPECT_EQ(after.red, plain.red);
}

}  // namespace
