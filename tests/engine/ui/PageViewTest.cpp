/*
 * Drives a view of three pages in a row by wheel, finger and direct calls, and checks which page
 * is current, how far the row has moved and when a turn is reported. The fixture collects two
 * records, the touch events of a button on page 0 and the index at each reported turn. Glides need
 * time, so tests run frames or seconds before they look at where the row came to rest. Touches are
 * in screen coordinates, while pages and buttons sit in those of their parent.
 */
#include "engine/ui/PageView.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"

namespace engine::ui {
namespace {

using Type = Widget::TouchEventType;

// The view stands at 100, 100 and the button at 300, 150 on the first page, so a touch reaches the
// button around 400, 250 on the screen.
class PageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeTexture("btn.png", 100, 50);
        view = PageView::create();
        view->setContentSize({600, 300});
        view->setPosition({100, 100});  // covers 100..700 x 100..400
        for (int i = 0; i < 3; ++i) {
            Layout* page = Layout::create();
            page->setName("page" + std::to_string(i));
            view->addPage(page);
        }
        button = Button::create("btn.png");
        button->setPosition({300, 150});  // centre of the page
        button->addTouchEventListener([this](Ref*, Type t) { buttonEvents.push_back(t); });
        view->getPage(0)->addChild(button);
        // Stores the index as it is when the event comes, so turns holds the page arrived at, and
        // its size is the number of turns reported.
        view->addEventListener([this](Ref* sender, PageView::EventType) {
            EXPECT_EQ(sender, view);
            turns.push_back(view->getCurrentPageIndex());
        });
        ui.scene->addChild(view);
    }
    // Moves in even steps and lifts at the end point: 600 to 300 in 5 steps passes 540, 480, 420,
    // 360 and 300. No frames are run in between, so the caller must let time pass for the glide
    // that follows.
    void swipe(Vec2 from, Vec2 to, int steps = 5) {
        auto& f = ui.harness.finger();
        f.down(from);
        for (int i = 1; i <= steps; ++i) f.move(from + (to - from) * (static_cast<float>(i) / steps));
        f.up(to);
    }

    test::UiScene ui;
    PageView* view = nullptr;
    Button* button = nullptr;
    std::vector<Type> buttonEvents;
    std::vector<int> turns;
};

// The wheel over the view turns its pages as a list scrolls: towards the player to the next,
// away back; a touchpad's small steps add up to one; outside the view it does nothing.
TEST_F(PageViewTest, TheWheelOverTheViewTurnsItsPages) {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    struct Step {
        Vec2 at;
        float dy;
        int page;
    } steps[] = {
        {{400, 250}, -1, 1},   {{400, 250}, -1, 2},   {{400, 250}, -1, 2},    // the last page stays the last
        {{900, 250}, 1, 2},                                                   // outside the view
        {{400, 250}, 0.4f, 2}, {{400, 250}, 0.4f, 2}, {{400, 250}, 0.4f, 1},  // a touchpad's steps
    };
    for (const Step& s : steps) {
        dispatcher->dispatchScroll(s.at, 0, s.dy);
        // Lets the glide end before the next step. The three small steps make 0.4, 0.8 and 1.2,
        // and the turn comes with the third, when the sum passes a whole step.
        ui.harness.seconds(0.5f);
        EXPECT_EQ(view->getCurrentPageIndex(), s.page) << s.at.x << " " << s.dy;
    }
}

TEST_F(PageViewTest, LaysPagesOutInARow) {
    EXPECT_EQ(view->getPageCount(), 3u);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view->getPage(i)->getContentSize(), Size(600, 300));
        EXPECT_EQ(view->getPage(i)->getPosition(), Vec2(600.0f * i, 0));
    }
    // Index 3 is one past the last page and gives null.
    EXPECT_EQ(view->getPage(3), nullptr);
}

TEST_F(PageViewTest, ScrollToPageGlidesThenReportsTheTurnOnce) {
    view->scrollToPage(2);
    EXPECT_EQ(view->getCurrentPageIndex(), 2) << "the index changes at once";
    EXPECT_TRUE(view->isScrolling());
    ui.harness.frames(3);
    // Three frames in, the row must be strictly between its start at 0 and its goal at 2 * 600 =
    // 1200. The index has already changed, but the listener hears nothing until the glide is over.
    const float midway = view->getScrollOffset();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1200);
    EXPECT_TRUE(turns.empty());
    ui.harness.seconds(0.5f);
    EXPECT_FALSE(view->isScrolling());
    EXPECT_EQ(view->getScrollOffset(), 1200);
    // The pages themselves move: page 2 lies at 2 * 600 - 1200 = 0, inside the view.
    EXPECT_EQ(view->getPage(2)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(turns, std::vector<int>{2});

    view->scrollToPage(2);  // already there: no turn
    ui.harness.seconds(0.5f);
    EXPECT_EQ(turns.size(), 1u);
    // An index out of range goes to the nearest page, 99 to the last and -4 to the first.
    view->scrollToPage(99);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    view->scrollToPage(-4);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
}

TEST_F(PageViewTest, PausingTheViewPausesTheGlide) {
    view->scrollToPage(1);
    ui.harness.frames(2);
    // Taken in mid-glide. The offset must hold still through 30 paused frames, and the glide must
    // then go on to its goal at 600 instead of being dropped.
    const float offset = view->getScrollOffset();
    view->pause();
    ui.harness.frames(30);
    EXPECT_EQ(view->getScrollOffset(), offset);
    view->resume();
    ui.harness.frames(30);
    EXPECT_EQ(view->getScrollOffset(), 600);
}

TEST_F(PageViewTest, SwipeTurnsAPageAndAShortOneSnapsBack) {
    swipe({600, 200}, {300, 200});  // 300 to the left: half a page
    ui.harness.seconds(0.5f);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(turns, std::vector<int>{1});

    swipe({600, 200}, {550, 200});  // 50 of 600: not enough
    ui.harness.seconds(0.5f);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    // The row is back at page 1, whose offset is 600. Snapping back to the same page is no turn,
    // so the count stays at one.
    EXPECT_EQ(view->getScrollOffset(), 600);
    EXPECT_EQ(turns.size(), 1u);

    swipe({200, 200}, {650, 200});  // back to the right
    ui.harness.seconds(0.5f);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);

    swipe({200, 200}, {650, 200});  // nothing before the first page
    ui.harness.seconds(0.5f);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    // The index alone would not show a row left hanging to the right of the first page, so the
    // offset is checked too.
    EXPECT_EQ(view->getScrollOffset(), 0);
}

TEST_F(PageViewTest, TheRowFollowsTheFinger) {
    auto& f = ui.harness.finger();
    f.down({600, 200});
    f.move({500, 200});
    // The offset is the distance from where the finger went down: 600 - 500 = 100, then 600 - 550
    // = 50 once it comes back. It follows at once, with no frame run.
    EXPECT_EQ(view->getScrollOffset(), 100);
    f.move({550, 200});
    EXPECT_EQ(view->getScrollOffset(), 50);
    f.up({550, 200});
}

TEST_F(PageViewTest, ATapOnAPageButtonStillWorks) {
    ui.harness.finger().tap({400, 250});
    // The whole list is compared, so a tap must bring no CANCELLED from the view, which watches
    // the same touch.
    EXPECT_EQ(buttonEvents, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

TEST_F(PageViewTest, ASwipeStartingOnAButtonTurnsThePageAndCancelsTheButton) {
    swipe({400, 250}, {100, 250});
    // The button gets the touch first and loses it when the view takes it over for the swipe. Just
    // the first and last events are checked, which leaves room for moves in between.
    EXPECT_EQ(buttonEvents.front(), Type::BEGAN);
    EXPECT_EQ(buttonEvents.back(), Type::CANCELLED);
    ui.harness.seconds(0.5f);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
}

TEST_F(PageViewTest, AButtonOnAPageOutOfViewTakesNoTouch) {
    Button* other = Button::create("btn.png");
    other->setPosition({300, 150});
    int otherEvents = 0;
    other->addTouchEventListener([&](Ref*, Type) { ++otherEvents; });
    view->getPage(1)->addChild(other);  // at x 900..1000 + 100 while page 0 shows
    // The view ends at x 700, so this tap is outside it. What lies on a page beyond that edge must
    // not answer.
    ui.harness.finger().tap({1050, 250});
    EXPECT_EQ(otherEvents, 0);
    // Jumps without a glide, so no time has to pass before page 1 stands where page 0 was.
    view->setCurrentPageIndex(1);
    ui.harness.finger().tap({400, 250});
    // The two events are the BEGAN and ENDED of one tap.
    EXPECT_EQ(otherEvents, 2);
    EXPECT_TRUE(turns.empty()) << "a jump is not a turn";
}

TEST_F(PageViewTest, OnlyPagesInViewAreDrawn) {
    for (int i = 0; i < 3; ++i) {
        Button* b = Button::create("btn.png");
        b->setPosition({300, 150});
        view->getPage(i)->addChild(b);
    }
    test::RecordingRenderer r;
    ui.scene->visit(&r, AffineTransform::identity());
    // Each button draws as one batch. Page 0 has the fixture's button and the one added here, so
    // buttons drawn from the other pages would raise the count.
    EXPECT_EQ(r.batches.size(), 2u);  // page 0's two buttons
    // Pages out of view are skipped when drawing, but their visible flag stays as it was, so a
    // page hidden by the game can still be told from one that is just scrolled away.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(view->getPage(i)->isVisible());
}

TEST_F(PageViewTest, RemovingPagesKeepsTheIndexValid) {
    view->setCurrentPageIndex(2);
    // The current page is the one removed, so the index falls back to the new last page and the
    // offset follows it to 1 * 600.
    view->removePageAtIndex(2);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(view->getScrollOffset(), 600);
    // With no pages left the index rests at 0, and a scroll request must not move it.
    view->removeAllPages();
    EXPECT_EQ(view->getPageCount(), 0u);
    view->scrollToPage(1);  // no pages: nothing happens
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
}

}  // namespace
}  // namespace engine::ui
