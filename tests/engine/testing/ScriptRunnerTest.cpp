/*
 * Checks the text scripts that play input into a running scene. A script is first parsed as a
 * whole into commands tied to frame numbers; then beforeFrame, called with each frame's number
 * ahead of that frame, carries out what is due. Effects are watched from outside, through touch
 * callbacks, the dump sink, the log and the quit and failure flags. The tests that run commands
 * need a Harness and a running scene, and let one frame pass before the script starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/testing/ScriptRunner.h"

using namespace engine;

namespace {

TEST(ScriptRunnerTest, BadLinesAreNamedAndNothingIsKept) {
    struct Case {
        std::string text;
        // Only the start of the message is given, since the one for an overlong line goes on to
        // quote the line.
        const char* expect;
    } cases[] = {
        {"at 10 tap 5", "script line 1: tap needs X Y"},
        {"# fine\n\nat 3 dump\nat x dump", "script line 4: bad frame number"},
        {"tap 1 2", "script line 1: expected \"at FRAME COMMAND\""},
        {"at 1 drag 0 0 5 5 0", "script line 1: drag FRAMES must be a whole number from 1"},
        {"at 1 key home", "script line 1: key takes back, up, down, left, right, enter, space or 1 to 4"},
        {"at 1 dump extra", "script line 1: unexpected \"extra\""},
        {"at 1 jump", "script line 1: unknown command \"jump\""},
        {"at 1 tap nan 3", "script line 1: tap needs X Y"},
        {"at -1 quit", "script line 1: bad frame number"},
        {"at 1 dump\nat 2 tap-node " + std::string(ScriptRunner::kMaxLineLength, 'n'),
         "script line 2: longer than 1000 characters: \"at 2 tap-node nnn"},
    };
    for (const auto& c : cases) {
        ScriptRunner r;
        std::string error;
        EXPECT_FALSE(r.parse(c.text, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << error;
        // A good line before the bad one is dropped too, so a script never runs in part.
        EXPECT_TRUE(r.commands().empty());
    }
}

TEST(ScriptRunnerTest, CommandsRunBeforeTheirFrameAndDragsSpanFrames) {
    Harness h;
    auto* scene = Scene::create();
    auto* layer = Layer::create();
    scene->addChild(layer);
    Director::getInstance()->runWithScene(scene);
    h.frames(1);
    std::vector<std::string> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back("began " + std::to_string(int(t->getLocation().x)));
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back("moved " + std::to_string(int(t->getLocation().x)));
    };
    l->onTouchEnded = [&](Touch* t, Event*) {
        seen.push_back("ended " + std::to_string(int(t->getLocation().x)));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);

    ScriptRunner r;
    std::string error;
    // The drag is written first but the tap is due earlier, so commands must go by frame and not
    // by their place in the text. The drag covers 30 points in 3 frames, which gives moves to 10,
    // 20 and 30.
    ASSERT_TRUE(r.parse("at 5 drag 0 0 30 0 3\nat 2 tap 7 7\nat 9 dump\nat 9 quit\n", &error)) << error;
    std::vector<std::string> dumps;
    r.setDumpSink([&](const std::string& line) { dumps.push_back(line); });
    // The bound of 12 lies beyond the quit at frame 9, so a quit that fails to work ends in a
    // failed check and not in an endless loop.
    for (std::uint64_t f = 0; f < 12 && !r.quitRequested(); ++f) {
        r.beforeFrame(f);
        h.frames(1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"began 7", "ended 7", "began 0", "moved 10", "moved 20",
                                              "moved 30", "ended 30"}));
    // Dump and quit share frame 9, and the dump must still come out.
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_NE(dumps[0].find("\"scenes\":[\"Layer\"]"), std::string::npos) << dumps[0];
    EXPECT_TRUE(r.quitRequested());
    EXPECT_FALSE(r.hadFailure());
}

TEST(ScriptRunnerTest, TapNodeFindsOnlyVisibleNodesAndAMissingOneIsAFailure) {
    Harness h;
    auto* scene = Scene::create();
    auto* hidden = Layer::create();
    // Only the parent is hidden. The target's own flag is untouched, so the search has to take its
    // ancestors into account.
    hidden->setVisible(false);
    auto* target = Node::create();
    target->setName("StartBtn");
    hidden->addChild(target);
    scene->addChild(hidden);
    Director::getInstance()->runWithScene(scene);
    h.frames(1);
    ScriptRunner r;
    // A missing node is no parse error, as the script is read without looking at the scene; it
    // shows only when the command runs.
    ASSERT_TRUE(r.parse("at 0 tap-node StartBtn", nullptr));
    r.beforeFrame(0);
    EXPECT_TRUE(r.hadFailure());
    EXPECT_TRUE(h.log().containsSubstring("no visible node named \"StartBtn\""));
}

// Where tells the centre of a node on the screen, scaled and anchored as it is drawn, in design
// points: the place a real click must land.
TEST(ScriptRunnerTest, WhereTellsTheScreenCentreOfANode) {
    Harness h;
    auto* scene = Scene::create();
    auto* parent = Layer::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    auto* target = Node::create();
    target->setName("card");
    target->setContentSize({40, 20});
    target->setAnchorPoint({0.5f, 0.5f});
    // With the anchor in the middle, the position is the centre, and the size does not shift it.
    // The parent's scale and offset then give 100 + 2 * 30 = 160 and 50 + 2 * 10 = 70.
    target->setPosition(30, 10);
    parent->addChild(target);
    scene->addChild(parent);
    Director::getInstance()->runWithScene(scene);
    h.frames(1);
    ScriptRunner r;
    ASSERT_TRUE(r.parse("at 0 where card\nat 0 where nothing", nullptr));
    std::vector<std::string> lines;
    r.setDumpSink([&](const std::string& line) { lines.push_back(line); });
    r.beforeFrame(0);
    // The unknown node adds no line to the sink and is told by the failure flag alone.
    EXPECT_EQ(lines, (std::vector<std::string>{"where card 160 70"}));
    EXPECT_TRUE(r.hadFailure()) << "a node that is not there";
}

}  // namespace
