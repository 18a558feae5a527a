/*
 * Checks the way from animation time to drawn vertices on a small test skeleton: keyed values go
 * into local bone and slot state, local bones combine into world transforms, and these place the
 * quads. The pose tests change bones or apply an animation directly. The track tests go through an
 * AnimationState, which advances time in update, reports events to a listener and puts the pose on
 * the skeleton in apply. World transforms are brought up to date by a call of their own, so a test
 * that changes a bone makes that call before reading them.
 */
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

using namespace engine;

namespace {

// Tolerance for values that went through interpolation or trigonometry; the same bound serves for
// units, degrees, seconds and colour parts.
constexpr float kEps = 1e-4f;

class PoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        RefPtr<Atlas> atlas = Atlas::createFromText(readTestFile("tiny.atlas"), "", false, "tiny.atlas");
        data = SkeletonData::createFromJson(readTestFile("tiny.json"), atlas.get(), "tiny.json");
        // A fatal failure here makes gtest skip the test body, so the tests can use the skeleton
        // without checking it.
        ASSERT_TRUE(data);
        skeleton = std::make_unique<Skeleton>(data.get());
    }
    void TearDown() override { AutoreleasePool::getInstance().clear(); }
    // Dereferences the lookup unchecked, so the name must exist in tiny.json. The result refers to
    // the loaded data and must not outlive it.
    const AnimationData& anim(const char* name) { return *data->findAnimation(name); }
    // Gives the bone's origin as last computed; after a change to a bone, updateWorldTransform has
    // to run first or the old place comes back.
    Vec2 worldOf(const char* bone) {
        const AffineTransform& w = skeleton->findBone(bone)->world;
        return {w.tx, w.ty};
    }
    // Declared before the skeleton, which is built on its raw pointer: members are destroyed in
    // reverse order, so the skeleton goes first.
    RefPtr<SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
};

TEST_F(PoseTest, WorldTransformsChainParentRotationScaleAndTheSkeletonScale) {
    // The body stands at (0, 10) and the arm's offset is (5, 20), which makes (5, 30). A newly
    // built skeleton already has its world transforms.
    EXPECT_NEAR(worldOf("arm").x, 5, kEps);
    EXPECT_NEAR(worldOf("arm").y, 30, kEps);
    // Turning the body 90 degrees counter-clockwise swings the arm's (5, 20) offset to (-20, 5).
    skeleton->findBone("body")->rotation = 90;
    skeleton->findBone("body")->scaleX = 2;  // scales along the body's own x: the arm offset's x
    skeleton->updateWorldTransform();
    // The scale acts before the rotation: (5, 20) becomes (10, 20), the quarter turn makes that
    // (-20, 10), and the body's y of 10 is added.
    EXPECT_NEAR(worldOf("arm").x, -20, kEps);
    EXPECT_NEAR(worldOf("arm").y, 10 + 10, kEps);
    skeleton->setBonesToSetupPose();
    skeleton->setScale(0.5f);
    skeleton->updateWorldTransform();
    // Half of (5, 30): the skeleton's scale shrinks positions as well as the matrix.
    EXPECT_NEAR(worldOf("arm").x, 2.5f, kEps);
    EXPECT_NEAR(worldOf("arm").y, 15, kEps);
    EXPECT_NEAR(skeleton->findBone("arm")->world.a, 0.5f, kEps);
}

// Each bone keeps its local matrix and world transform between updates: whatever changed, and
// everything under it, must come out as a skeleton computing them all afresh would have them.
TEST_F(PoseTest, CachedWorldTransformsFollowEveryChangeBelowAndAbove) {
    Bone& body = *skeleton->findBone("body");
    Bone& arm = *skeleton->findBone("arm");
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"nothing", [] {}},
        {"the parent's rotation", [&] { body.rotation = 30; }},
        {"the parent's position", [&] { body.x = 7; }},
        {"the child's scale", [&] { arm.scaleY = 3; }},
        {"the child's position alone", [&] { arm.y = 5; }},
        {"the skeleton's scale", [&] { skeleton->setScale(2); }},
        {"back to the set-up pose", [&] { skeleton->setBonesToSetupPose(); }},
    };
    // The steps build on one another. Nothing is reset between them, so each starts from whatever
    // the one before left in the caches.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        skeleton->updateWorldTransform();
        // Built anew for each step and given the same local values, so its transforms cannot come
        // from an earlier step.
        Skeleton fresh(data.get());
        fresh.setScale(skeleton->getScale());
        for (std::size_t i = 0; i < fresh.getBones().size(); ++i) {
            const Bone& from = skeleton->getBones()[i];
            Bone& to = fresh.getBones()[i];
            to.x = from.x, to.y = from.y, to.rotation = from.rotation;
            to.scaleX = from.scaleX, to.scaleY = from.scaleY;
        }
        fresh.updateWorldTransform();
        for (std::size_t i = 0; i < fresh.getBones().size(); ++i) {
            const AffineTransform& got = skeleton->getBones()[i].world;
            const AffineTransform& want = fresh.getBones()[i].world;
            // Exact comparison works because both skeletons should do the same arithmetic on the
            // same inputs; a difference points to a value that was not recomputed.
            EXPECT_TRUE(got.a == want.a && got.b == want.b && got.c == want.c && got.d == want.d &&
                        got.tx == want.tx && got.ty == want.ty)
                << fresh.getBones()[i].data->name;
        }
    }
}

struct KeyedCase {
    float time;
    bool loop;
    // Expected results. The body's y is given as the keyed offset, without the set-up value.
    float armRotation, bodyX, bodyY, bodyScaleX;
};

class KeyedPose : public PoseTest, public ::testing::WithParamInterface<KeyedCase> {};

TEST_P(KeyedPose, InterpolatesBetweenKeysAndWrapsWhenLooping) {
    const KeyedCase& c = GetParam();
    anim("wave").apply(*skeleton, c.time, c.loop);
    const Bone& arm = *skeleton->findBone("arm");
    const Bone& body = *skeleton->findBone("body");
    EXPECT_NEAR(arm.rotation, c.armRotation, kEps);
    EXPECT_NEAR(body.x, c.bodyX, kEps);
    EXPECT_NEAR(body.y, 10 + c.bodyY, kEps);  // keyed on top of the set-up y of 10
    EXPECT_NEAR(body.scaleX, c.bodyScaleX, kEps);
}

// The arm turns 90 degrees in one second, so 0.25 s gives 22.5 and 0.75 s gives 67.5. Looped times
// lose their whole seconds: 1.25 becomes 0.25 and 2.75 becomes 0.75. The body's scale of 1.5 at
// 0.75 s and 2 at 1 s lies on a line that leaves 1 at 0.5 s.
INSTANTIATE_TEST_SUITE_P(
    Times, KeyedPose,
    ::testing::Values(KeyedCase{0, false, 0, 0, 0, 1},
                      KeyedCase{0.25f, false, 22.5f, 2.5f, 5, 1},  // before the scale's first key
                      KeyedCase{0.75f, false, 67.5f, 7.5f, 15, 1.5f}, KeyedCase{1, false, 90, 10, 20, 2},
                      KeyedCase{3, false, 90, 10, 20, 2},         // held at the end
                      KeyedCase{1.25f, true, 22.5f, 2.5f, 5, 1},  // wrapped
                      KeyedCase{2.75f, true, 67.5f, 7.5f, 15, 1.5f}));

TEST_F(PoseTest, SlotColourBlendsAndAttachmentKeysStep) {
    const AnimationData& fade = anim("fade");
    Slot& arm = *skeleton->findSlot("arm");
    Slot& hat = *skeleton->findSlot("hat");
    fade.apply(*skeleton, 0.5f, false);
    EXPECT_NEAR(arm.color.a, 0.75f, kEps);
    // The set-up green of this slot is 128 / 255, so a result of 1 shows that the keyed colour
    // replaces the set-up colour and is not multiplied with it.
    EXPECT_NEAR(arm.color.g, 1, kEps);
    EXPECT_EQ(hat.attachment, nullptr);  // the key at 0.5 hides it
    // Going back in time brings the hat back, although the call before hid it: the attachment
    // follows from the time given, not from the order of calls.
    fade.apply(*skeleton, 0.49f, false);
    ASSERT_NE(hat.attachment, nullptr);
    EXPECT_EQ(hat.attachment->name, "hat");
    skeleton->setSlotsToSetupPose();
    EXPECT_NEAR(arm.color.g, 128.0f / 255, kEps);
}

TEST_F(PoseTest, SkinsResolveBeforeTheDefaultAndSwapShownAttachments) {
    Slot& body = *skeleton->findSlot("body");
    Slot& arm = *skeleton->findSlot("arm");
    EXPECT_EQ(body.attachment->regionName, "body");
    ASSERT_TRUE(skeleton->setSkin("red"));
    // The slot was already showing its attachment; choosing the skin swaps it at once, without
    // another reset to the set-up pose.
    EXPECT_EQ(body.attachment->regionName, "bodyRed");
    EXPECT_EQ(arm.attachment->regionName, "arm");  // the skin has none: the default's
    {
        LogCapture logs;
        EXPECT_FALSE(skeleton->setSkin("blue"));
        EXPECT_TRUE(logs.containsSubstring("has no skin blue"));
    }
    // A refused skin leaves the earlier choice and what is shown as they were.
    EXPECT_EQ(skeleton->getSkin()->name, "red");
    EXPECT_EQ(body.attachment->regionName, "bodyRed");
    ASSERT_TRUE(skeleton->setSkin(""));
    EXPECT_EQ(body.attachment->regionName, "body");
    EXPECT_TRUE(skeleton->setAttachment("hat", ""));
    EXPECT_EQ(skeleton->findSlot("hat")->attachment, nullptr);
    LogCapture logs;
    EXPECT_FALSE(skeleton->setAttachment("hat", "crown"));
    EXPECT_FALSE(skeleton->setAttachment("tail", "hat"));
    // One line for the unknown attachment and one for the unknown slot. The capture above is a new
    // one, so the skin message is not counted.
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST_F(PoseTest, VerticesCarryTintTimesSlotColourInDrawOrder) {
    // Room for three quads of four vertices, with one texture per quad. The call is given no
    // buffer size, so the caller must provide enough.
    Vertex v[12];
    Texture2D* tex[3];
    AffineTransform world{1, 0, 0, 1, 100, 200};
    int quads = skeleton->fillVertices(world, Color4F{0.5f, 1, 1, 0.5f}, v, tex);
    ASSERT_EQ(quads, 3);
    // body: 10x20 centred 10 above its bone at y 10, moved by the world transform.
    EXPECT_FLOAT_EQ(v[0].x, 95);
    EXPECT_FLOAT_EQ(v[0].y, 210);
    EXPECT_FLOAT_EQ(v[3].x, 105);
    EXPECT_FLOAT_EQ(v[3].y, 230);
    // A tint of 0.5 is 127.5 in bytes and rounds up to 128.
    EXPECT_EQ(v[0].color, (Color4B{128, 255, 255, 128}));
    // arm slot colour ff8000: tint x slot.
    EXPECT_EQ(v[4].color, (Color4B{128, 128, 0, 128}));
    // Top-left corner samples the region's top-left texel.
    EXPECT_FLOAT_EQ(v[6].u, 10.0f / 64);
    EXPECT_FLOAT_EQ(v[6].v, 0);
    // Fully transparent slots are skipped.
    skeleton->findSlot("arm")->color.a = 0;
    EXPECT_EQ(skeleton->fillVertices(world, Color4F{1, 1, 1, 1}, v, tex), 2);
    // The tint's alpha counts as well: at zero it makes each slot transparent, so no quad is left.
    EXPECT_EQ(skeleton->fillVertices(world, Color4F{1, 1, 1, 0}, v, tex), 0);
}

class TrackTest : public PoseTest {
protected:
    void SetUp() override {
        PoseTest::SetUp();
        state.setListener([this](const TrackEvent& e) {
            // Indexed by the enum's numeric value, so the words must stay in the order in which
            // TrackEventType declares its members.
            const char* type[] = {"start", "complete", "end"};
            log_.push_back(std::string(type[static_cast<int>(e.type)]) + " " + e.animation->name + " " +
                           std::to_string(e.loopCount));
        });
    }
    AnimationState state;
    std::vector<std::string> log_;
};

TEST_F(TrackTest, LoopingReportsEachCompletedLoopAndNonLoopingHoldsItsLastPose) {
    state.setAnimation(0, &anim("wave"), true);
    state.update(0.5f);
    // The times add up to 0.5, 1.25 and 2.25 s on a one-second animation, so the second and third
    // updates each finish a loop.
    state.update(0.75f);
    state.update(1.0f);
    EXPECT_EQ(log_, (std::vector<std::string>{"start wave 0", "complete wave 1", "complete wave 2"}));
    log_.clear();
    state.setAnimation(0, &anim("wave"), false);
    state.update(0.5f);
    state.update(0.6f);
    // Without looping the end is passed once, at 1.1 s; a further five seconds must not report it
    // again.
    state.update(5);
    EXPECT_EQ(log_, (std::vector<std::string>{"end wave 0", "start wave 0", "complete wave 1"}));
    ASSERT_TRUE(state.apply(*skeleton));
    EXPECT_NEAR(skeleton->findBone("arm")->rotation, 90, kEps);
    EXPECT_TRUE(state.getCurrent(0)->completed);
}

TEST_F(TrackTest, QueuedAnimationFollowsAtTheEndOrAfterItsDelay) {
    state.setAnimation(0, &anim("wave"), false);
    state.addAnimation(0, &anim("lift"), false, 0);
    state.update(0.9f);
    EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "wave");
    // 0.9 + 0.2 = 1.1 s, which is 0.1 s past the end of wave; a delay of 0 makes lift wait for
    // that end.
    state.update(0.2f);
    EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "lift");
    EXPECT_NEAR(state.getCurrent(0)->time, 0.1f, kEps);  // the time past the end carries over
    EXPECT_EQ(log_,
              (std::vector<std::string>{"start wave 0", "complete wave 1", "end wave 0", "start lift 0"}));

    // A looping entry hands over at the end of the loop it is in; a positive delay counts from its start.
    state.setAnimation(0, &anim("wave"), true);
    state.update(1.5f);
    // Queued at 1.5 s, inside the loop that ends at 2 s: at 1.9 s wave still plays, at 2.1 s fade
    // has taken over.
    state.addAnimation(0, &anim("fade"), true, 0);
    state.update(0.4f);
    EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "wave");
    state.update(0.2f);
    EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "fade");
    state.addAnimation(0, &anim("lift"), false, 0.3f);
    // Fade had already run for about 0.1 s, so this brings it to about 0.41 s, past the delay of
    // 0.3.
    state.update(0.31f);
    EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "lift");
}

TEST_F(TrackTest, HigherTracksWinAndBonesRestartFromTheSetUpPose) {
    state.setAnimation(0, &anim("wave"), true);
    state.setAnimation(1, &anim("lift"), false);
    state.update(0.5f);
    state.apply(*skeleton);
    // Track 1 does not disturb the rotation from track 0, because lift leaves it alone; the two
    // tracks combine value by value.
    EXPECT_NEAR(skeleton->findBone("arm")->rotation, 45, kEps);
    EXPECT_NEAR(skeleton->findBone("arm")->y, 24, kEps);  // lift's translate on track 1
    // A bone keyed by the old animation only goes back to its set-up pose.
    state.clearTrack(1);
    state.setAnimation(0, &anim("lift"), true);
    state.update(0.25f);
    state.apply(*skeleton);
    EXPECT_NEAR(skeleton->findBone("arm")->rotation, 0, kEps);
    // Lift has raised the arm by 2 from its set-up y of 20 after 0.25 s, as it had by 4 after 0.5
    // s.
    EXPECT_NEAR(skeleton->findBone("arm")->y, 22, kEps);
    state.clearTracks();
    EXPECT_FALSE(state.apply(*skeleton));
    EXPECT_EQ(state.getCurrent(0), nullptr);
}

TEST_F(TrackTest, BadTracksAndAFullQueueChangeNothing) {
    EXPECT_EQ(state.setAnimation(-1, &anim("wave"), true), nullptr);
    // Tracks count from zero, so kMaxTracks itself is the first number past the end.
    EXPECT_EQ(state.setAnimation(AnimationState::kMaxTracks, &anim("wave"), true), nullptr);
    EXPECT_EQ(state.setAnimation(0, nullptr, true), nullptr);
    state.setAnimation(0, &anim("wave"), true);
    // The playing animation takes no place in the queue: it is followed by a full kMaxQueued
    // entries before the next one is refused.
    for (int i = 0; i < AnimationState::kMaxQueued; ++i)
        EXPECT_NE(state.addAnimation(0, &anim("lift"), false, 0), nullptr);
    LogCapture logs;
    EXPECT_EQ(state.addAnimation(0, &anim("lift"), false, 0), nullptr);
    EXPECT_TRUE(logs.containsSubstring("already has 8 animations queued"));
}

TEST_F(TrackTest, AListenerMayStartTheNextAnimationFromACompletion) {
    // Takes the place of the listener from SetUp and logs names alone. The name is written before
    // the switch, so events that the switch raises come after it.
    state.setListener([this](const TrackEvent& e) {
        log_.push_back(e.animation->name);
        if (e.type == TrackEventType::Complete && e.animation->name == "wave")
            state.setAnimation(0, &anim("lift"), true);
    });
    state.setAnimation(0, &anim("wave"), false);
    state.update(1.5f);
    EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "lift");
    state.update(0.1f);
    // wave: start, complete, end (from the listener's switch); lift: start on the next update.
    EXPECT_EQ(log_, (std::vector<std::string>{"wave", "wave", "wave", "lift"}));
}

}  // namespace
