/*
 * Drives a real button in a test scene with injected finger touches and checks the events it
 * reports, the look it shows, the quads it draws and the points it can be hit at. The fixture's
 * listener appends each event type to one shared vector, so a test plays a gesture and then
 * compares the vector with the expected sequence, clearing it before a further gesture is
 * compared. One test at the end covers ImageView, which shares the picture loading but leaves
 * touch off by default.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"

namespace engine::ui {
namespace {

using Type = Widget::TouchEventType;

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pictures must exist before the button is created, because its content size, and so
        // its touch area, comes from the picture.
        test::makeTexture("btn.png", 200, 100);
        test::makeTexture("btn_down.png", 200, 100);
        button = Button::create("btn.png");
        button->setPosition({500, 500});  // covers 400..600 x 450..550
        button->addTouchEventListener([this](Ref* sender, Type t) {
            EXPECT_EQ(sender, button);
            events.push_back(t);
        });
        ui.scene->addChild(button);
    }
    test::UiScene ui;
    // Not owned here: the scene tree keeps the button alive, so the pointer is good only while the
    // button stays in that tree.
    Button* button = nullptr;
    std::vector<Type> events;
    TouchInjector& finger() { return ui.harness.finger(); }
};

TEST_F(ButtonTest, TakesThePictureSize) {
    EXPECT_EQ(button->getContentSize(), Size(200, 100));
    EXPECT_TRUE(button->isTouchEnabled());
}

TEST_F(ButtonTest, EndedOnlyWhenLiftedOverTheButton) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // down, moves..., up
        std::vector<Type> expected;
    };
    // In "dragged out" only the middle point is a move, hence one MOVED. The lift at x 800 is past
    // the right edge at 600, so it ends CANCELLED.
    const Case cases[] = {
        {"tap", {{500, 500}, {500, 500}}, {Type::BEGAN, Type::ENDED}},
        {"moved inside", {{450, 480}, {560, 520}, {590, 540}}, {Type::BEGAN, Type::MOVED, Type::ENDED}},
        {"dragged out", {{500, 500}, {800, 500}, {800, 500}}, {Type::BEGAN, Type::MOVED, Type::CANCELLED}},
        {"out and back",
         {{500, 500}, {800, 500}, {510, 510}, {510, 510}},
         {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}},
        {"began outside", {{100, 100}, {500, 500}}, {}},
    };
    for (const Case& c : cases) {
        events.clear();
        finger().down(c.path.front());
        // Sends the points strictly between first and last. A path of two gives 1 + 1 < 2, which
        // is false, so a tap has no moves; a path of four sends points 1 and 2.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) finger().move(c.path[i]);
        finger().up(c.path.back());
        EXPECT_EQ(events, c.expected) << c.what;
        EXPECT_FALSE(button->isHighlighted()) << c.what;
    }
}

TEST_F(ButtonTest, ShowsThePressedLookWhileTheFingerIsOver) {
    button->loadTexturePressed("btn_down.png");
    finger().down({500, 500});
    EXPECT_EQ(button->getLook(), Button::Look::Pressed);
    // The point lies outside the button, so the look drops back although the finger is still down,
    // and the next move shows that returning restores it.
    finger().move({900, 900});
    EXPECT_EQ(button->getLook(), Button::Look::Normal);
    finger().move({500, 500});
    EXPECT_EQ(button->getLook(), Button::Look::Pressed);
    finger().up({500, 500});
    EXPECT_EQ(button->getLook(), Button::Look::Normal);
}

TEST_F(ButtonTest, WithoutAPressedPictureItDarkensAndMayGrow) {
    button->setPressedActionEnabled(true);
    // The value is added to the normal scale of 1, so 0.5 draws the pressed button at 1.5 times
    // its width: 200 becomes 300.
    button->setZoomScale(0.5f);
    test::RecordingRenderer r;
    finger().down({500, 500});
    button->visit(&r, AffineTransform::identity());
    ASSERT_EQ(r.batches.size(), 1u);
    // This reference points into the recorder's batch list, so it must not be used after the clear
    // below; the later checks index the list afresh.
    const auto& v = r.batches[0].vertices;
    EXPECT_EQ(v[0].color, Color4B(200, 200, 200, 255));
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 300);  // 200 wide, grown by half
    finger().up({500, 500});
    r.batches.clear();
    button->visit(&r, AffineTransform::identity());
    EXPECT_EQ(r.batches[0].vertices[0].color, Color4B(255, 255, 255, 255));
    EXPECT_FLOAT_EQ(r.batches[0].vertices[1].x - r.batches[0].vertices[0].x, 200);
}

TEST_F(ButtonTest, ASystemCancelIsCancelled) {
    finger().down({500, 500});
    // The point is over the button, where a lift would give ENDED, so CANCELLED can only come from
    // the cancel itself.
    finger().cancel({500, 500});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::CANCELLED}));
}

TEST_F(ButtonTest, DisabledOrHiddenTakesNoTouchAndLetsItThrough) {
    // A second button behind the first catches what the first lets through.
    Button* behind = Button::create("btn.png");
    behind->setPosition({500, 500});
    int behindEvents = 0;
    behind->addTouchEventListener([&](Ref*, Type) { ++behindEvents; });
    ui.scene->addChild(behind, -1);

    finger().tap({500, 500});
    // One tap counts as two events, BEGAN and ENDED. The counter for the button behind is never
    // reset, so it reads 0, then 2, then 4 over the three taps.
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(behindEvents, 0) << "the front button swallows";

    events.clear();
    button->setEnabled(false);
    EXPECT_FALSE(button->isBright());
    finger().tap({500, 500});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(behindEvents, 2);

    button->setEnabled(true);
    Node* holder = Node::create();
    // The holder is in front of the other button and at the origin, so the moved button keeps its
    // world position and only the holder's hidden state can let the touch through.
    ui.scene->addChild(holder, 5);
    // Removing the button may drop its last reference, so an extra one is held until the holder
    // has taken it as a child.
    button->retain();
    button->removeFromParent();
    holder->addChild(button);
    button->release();
    holder->setVisible(false);
    events.clear();
    finger().tap({500, 500});
    EXPECT_TRUE(events.empty()) << "a hidden parent hides the button from touches";
    EXPECT_EQ(behindEvents, 4);
}

TEST_F(ButtonTest, DisabledWhilePressedEndsCancelled) {
    finger().down({500, 500});
    button->setEnabled(false);
    // The lift is over the button, yet it must not count as a click once the button is disabled.
    // The test does not fix whether the cancel arrives at the disabling or at the lift.
    finger().up({500, 500});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::CANCELLED}));
}

TEST_F(ButtonTest, HitTestFollowsTheWorldTransform) {
    Node* holder = Node::create();
    holder->setScale(2);
    holder->setPosition({100, 100});
    ui.scene->addChild(holder);
    Button* small = Button::create("btn.png");
    small->setPosition({100, 100});  // world: centre (300, 300), 400 x 200
    holder->addChild(small);
    // The doubled button covers 100..500 by 200..400 in world space. The first two points are 10
    // inside opposite corners; the last two are 10 beyond the right and top edges.
    EXPECT_TRUE(small->hitTest({110, 210}));
    EXPECT_TRUE(small->hitTest({490, 390}));
    EXPECT_FALSE(small->hitTest({510, 300}));
    EXPECT_FALSE(small->hitTest({300, 410}));
}

TEST_F(ButtonTest, AHandlerMayRemoveTheButton) {
    button->addTouchEventListener([this](Ref*, Type t) {
        // The button leaves the tree while its own event is still being delivered, so the dispatch
        // must survive losing its target.
        if (t == Type::ENDED) button->removeFromParent();
    });
    finger().tap({500, 500});
    ui.harness.frames(1);
    EXPECT_EQ(ui.scene->getChildrenCount(), 0u);
    finger().tap({500, 500});  // nothing is listening any more
}

TEST_F(ButtonTest, TitleIsDumped) {
    button->setTitleFontName("fonts/test.fnt");
    button->setTitleText("AB");
    EXPECT_EQ(button->getDumpText(), "AB");
    ASSERT_NE(button->getTitleLabel(), nullptr);
    EXPECT_EQ(button->getTitleLabel()->getContentSize(), Size(21, 20));
}

TEST(ImageView, TakesNoTouchByDefault) {
    test::UiScene ui;
    test::makeTexture("img.png", 40, 30);
    ImageView* v = ImageView::create("img.png");
    EXPECT_EQ(v->getContentSize(), Size(40, 30));
    EXPECT_FALSE(v->isTouchEnabled());
    v->loadTexture("missing.png");  // logged, keeps the picture
    EXPECT_EQ(v->getContentSize(), Size(40, 30));
    EXPECT_TRUE(ui.harness.log().contains("engine: widget image not found: missing.png"));
}

}  // namespace
}  // namespace engine::ui
