/*
 * Checks keyframe animation from single track samples up to whole playback on a node tree. The
 * fixture runs a timeline on a root node and its tracks find their target below it by name; a test
 * then starts a play, steps the harness and reads the frame and the node's properties. At normal
 * speed one harness frame moves the timeline by one frame, so the expected positions can be
 * counted by hand. Running the timeline and playing it are separate steps, and either may come
 * first.
 */
#include "engine/ui/Timeline.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace engine::ui {
namespace {

TimelineTrack track(const std::string& node, TimelineProperty p, std::vector<TimelineKeyframe> keys) {
    TimelineTrack t;
    t.node = node;
    t.property = p;
    t.keys = std::move(keys);
    return t;
}

// "box" moves x from 0 to 100 over frames 0..100 and shows from frame 50.
TimelineData boxData() {
    TimelineData d;
    d.duration = 100;
    d.tracks.push_back(track("box", TimelineProperty::Position, {{0, {0, 0}}, {100, {100, 50}}}));
    d.tracks.push_back(track("box", TimelineProperty::Visible, {{0, {0}}, {50, {1}}}));
    d.tracks.push_back(track("box", TimelineProperty::Opacity, {{0, {0}}, {100, {255}}}));
    d.tracks.push_back(track("box", TimelineProperty::Color, {{0, {0, 0, 0}}, {100, {255, 128, 0}}}));
    // These keys begin at 20 and end at 40, unlike the other tracks, so that frames on both sides
    // can show the first and last values being held.
    d.tracks.push_back(track("box", TimelineProperty::Scale, {{20, {1, 1}}, {40, {2, 3}}}));
    d.tracks.push_back(track("box", TimelineProperty::Rotation, {{0, {0}}, {100, {90}}}));
    d.animations.push_back({"first half", 0, 50});
    return d;
}

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = Node::create();
        box = Node::create();
        box->setName("box");
        Node* holder = Node::create();
        // The box sits two levels below the root that runs the timeline, so finding it takes a
        // search through all descendants, not just the direct children.
        holder->addChild(box);
        root->addChild(holder);
        ui.scene->addChild(root);
        timeline = Timeline::create(boxData());
        root->runAction(timeline);
    }
    test::UiScene ui;
    Node* root = nullptr;
    Node* box = nullptr;
    Timeline* timeline = nullptr;
};

TEST(TimelineTrack, InterpolatesLinearlyAndStepsVisibility) {
    TimelineData d = boxData();
    // Room for three values, as a colour track has. The buffer is shared by all cases: position
    // leaves 50 in v[1] and the visibility case after it expects 0, so sampling must overwrite
    // that slot too.
    float v[3];
    const struct {
        int track;
        float frame;
        float expect0, expect1;
    } cases[] = {
        {0, 0, 0, 0},      {0, 25, 25, 12.5f}, {0, 99.5f, 99.5f, 49.75f},
        {0, 150, 100, 50}, {1, 49.9f, 0, 0},   {1, 50, 1, 0},
        {1, 80, 1, 0},     {4, 0, 1, 1},       {4, 30, 1.5f, 2},
        {4, 60, 2, 3},  // held before the first key and after the last
    };
    for (const auto& c : cases) {
        // Scale at frame 30 is halfway from 20 to 40: 1 + 0.5 * (2 - 1) = 1.5 and 1 + 0.5 * (3 -
        // 1) = 2. Visibility does not blend: 49.9 still gives 0 and 50 gives 1.
        d.tracks[static_cast<std::size_t>(c.track)].sample(c.frame, v);
        EXPECT_FLOAT_EQ(v[0], c.expect0) << "track " << c.track << " frame " << c.frame;
        EXPECT_FLOAT_EQ(v[1], c.expect1) << "track " << c.track << " frame " << c.frame;
    }
}

TEST_F(TimelineTest, PlaysFromTheFrameAndAppliesEveryProperty) {
    timeline->gotoFrameAndPlay(0, false);
    // No harness frame has run yet, so these values show that the jump itself applies the start
    // frame.
    EXPECT_EQ(box->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(box->isVisible());
    ui.harness.frames(50);
    EXPECT_EQ(timeline->getCurrentFrame(), 50);
    EXPECT_NEAR(box->getPositionX(), 50, 1e-3);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->getOpacity(), 128);  // 127.5 rounds up
    // Halfway to (255, 128, 0) is (127.5, 64, 0), and the red rounds up as the opacity does.
    EXPECT_EQ(box->getColor(), Color3B(128, 64, 0));
    // Frame 50 is past the last scale key at 40, so its values 2 and 3 hold.
    EXPECT_FLOAT_EQ(box->getScaleX(), 2);
    EXPECT_FLOAT_EQ(box->getScaleY(), 3);
    EXPECT_NEAR(box->getRotation(), 45, 1e-3);
}

TEST_F(TimelineTest, PlaysOnceToTheEndFrameAndCallsBackOnce) {
    int ends = 0;
    timeline->setLastFrameCallFunc([&] { ++ends; });
    timeline->play(0, 15, false);
    // One frame short of the end at 15, so that the next single frame must both stop the play and
    // call back.
    ui.harness.frames(14);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(ends, 0);
    ui.harness.frames(1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 15);
    EXPECT_NEAR(box->getPositionX(), 15, 1e-3);
    // Frames after the end must neither repeat the callback nor move the box.
    ui.harness.frames(30);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(box->getPositionX(), 15, 1e-3);
    EXPECT_EQ(root->getNumberOfRunningActions(), 1u) << "a timeline stays with its node";
}

TEST_F(TimelineTest, StartsBeforeTheLoopAndThenLoopsInIt) {
    // "frames 15 to 65 in a loop from frame 0"
    int ends = 0;
    timeline->setLastFrameCallFunc([&] { ++ends; });
    timeline->gotoFrameAndPlay(15, 65, 0, true);
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    ui.harness.frames(65);
    // Reaching 65 wraps within the same frame, so 15 is read and not 65. The loop is therefore 50
    // frames long: 25 more give 40, and another 25 reach 65 and wrap again.
    EXPECT_EQ(timeline->getCurrentFrame(), 15) << "wrapped to the loop's start";
    EXPECT_EQ(ends, 1);
    ui.harness.frames(25);
    EXPECT_EQ(timeline->getCurrentFrame(), 40);
    ui.harness.frames(25);
    EXPECT_EQ(timeline->getCurrentFrame(), 15);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(timeline->isPlaying());

    // "85 to 102 in a loop, starting at frame 70": beyond the keys the last values hold.
    timeline->gotoFrameAndPlay(85, 102, 70, true);
    ui.harness.frames(32);
    // 70 + 32 = 102, the end, which wraps to 85.
    EXPECT_EQ(timeline->getCurrentFrame(), 85);
    EXPECT_EQ(timeline->getEndFrame(), 102);
}

TEST_F(TimelineTest, TimeSpeedStretchesThePlay) {
    timeline->setTimeSpeed(0.5f);
    timeline->play(0, 100, false);
    ui.harness.frames(100);
    // 100 frames at half speed advance the timeline by 50; the second hundred brings it to the
    // end.
    EXPECT_EQ(timeline->getCurrentFrame(), 50);
    EXPECT_TRUE(timeline->isPlaying());
    ui.harness.frames(100);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 100);

    // A finished timeline can be played again, and the speed set before play stays in force: 25 *
    // 2 = 50.
    timeline->setTimeSpeed(2);
    timeline->play(0, 100, false);
    ui.harness.frames(25);
    EXPECT_EQ(timeline->getCurrentFrame(), 50);
}

TEST_F(TimelineTest, PausingTheNodePausesTheTimeline) {
    timeline->play(0, 100, false);
    ui.harness.frames(10);
    root->pause();
    ui.harness.frames(30);
    // The 30 frames spent paused are not made up later: after resuming, 5 frames lead from 10 to
    // 15.
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    root->resume();
    ui.harness.frames(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 15);
}

TEST_F(TimelineTest, NamedAnimationsAndPausedFrames) {
    EXPECT_TRUE(timeline->play("first half", false));
    EXPECT_EQ(timeline->getEndFrame(), 50);
    // An unknown name is reported by the return value and a log line.
    EXPECT_FALSE(timeline->play("nothing", false));
    EXPECT_TRUE(ui.harness.log().contains("engine: timeline has no animation named \"nothing\""));
    timeline->gotoFrameAndPause(75);
    // The jump shows frame 75 and then holds it, however many frames run.
    ui.harness.frames(10);
    EXPECT_EQ(timeline->getCurrentFrame(), 75);
    EXPECT_NEAR(box->getPositionX(), 75, 1e-3);
}

TEST_F(TimelineTest, PlayedBeforeItRunsShowsItsFrameOnStart) {
    Node* other = Node::create();
    Node* box2 = Node::create();
    box2->setName("box");
    other->addChild(box2);
    ui.scene->addChild(other);
    Timeline* t = Timeline::create(boxData());
    // The timeline has no node yet, so the frame can only be remembered here. Running the action
    // then applies it at once, as no harness frame comes before the check.
    t->gotoFrameAndPlay(40, false);
    other->runAction(t);
    EXPECT_NEAR(box2->getPositionX(), 40, 1e-3);
}

TEST_F(TimelineTest, TracksOfMissingNodesAreSkippedWithOneLogLine) {
    TimelineData d = boxData();
    d.tracks.push_back(track("ghost", TimelineProperty::Rotation, {{0, {0}}, {10, {5}}}));
    // Two tracks share the missing name so that the count of 1 below proves one line per name, not
    // per track.
    d.tracks.push_back(track("ghost", TimelineProperty::Opacity, {{0, {0}}}));
    Timeline* t = Timeline::create(d);
    root->runAction(t);
    t->play(0, 10, false);
    ui.harness.frames(10);
    EXPECT_EQ(ui.harness.log().count("engine: timeline: no node named \"ghost\""), 1);
}

}  // namespace
}  // namespace engine::ui
