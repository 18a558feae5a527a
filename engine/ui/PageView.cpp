/*
 * Keeps a row of pages and a single offset from which every page is placed. The wheel, a swipe or
 * scrollToPage picks the page in current_ first, and offset_ then catches up through startScroll,
 * stepScroll and finishScroll; jumps and changes to the list of pages set offset_ directly.
 * finishScroll alone raises TURNING, by comparing current_ with eventFromPage_, the page noted
 * when the movement began. The view's own touches and those forwarded from descendants share
 * beginDrag, drag and endDrag.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace engine::ui {
namespace {
// Scheduling and unscheduling the glide must use the same key.
const std::string kScrollKey = "PageView.scroll";
}

bool PageView::init() {
    if (!Layout::init()) return false;
    setTouchEnabled(true);
    setClippingEnabled(true);
    wheel_ = EventListenerScroll::create();
    wheel_->onScroll = [this](EventScroll* e) { onScroll(e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel_, this);
    return true;
}

// The wheel over the view turns its pages: away from the player back a page, towards the player
// on to the next, as a list scrolls. A touchpad's small steps add up to a whole one first.
void PageView::onScroll(EventScroll* e) {
    if (!isEnabled() || !isAncestorsVisible() || !hitTest(e->getLocation()) || pages_.empty()) return;
    // The axis with the larger movement counts, the vertical one on a tie. The vertical sign is
    // flipped so that a positive step means the next page.
    const float step =
        std::fabs(e->getScrollY()) >= std::fabs(e->getScrollX()) ? -e->getScrollY() : e->getScrollX();
    if (step == 0) return;
    // Turning back discards what was gathered the other way: after 0.4 and 0.4, a step of -0.3
    // leaves -0.3, not 0.5.
    if ((step > 0) != (wheelTurn_ > 0)) wheelTurn_ = 0;
    wheelTurn_ += step;
    // Consumed even while the steps still add up, so that listeners further on do not scroll on
    // the same movement.
    e->stopPropagation();
    if (std::fabs(wheelTurn_) < 1) return;
    const int by = wheelTurn_ > 0 ? 1 : -1;
    // The surplus is dropped too, so one event turns one page at most, even with a step of 3.
    wheelTurn_ = 0;
    const int target = clampIndex(current_ + by);
    if (target != current_) scrollToPage(target);
}

// --- pages -----------------------------------------------------------------------------------------

void PageView::addPage(Widget* page) {
    insertPage(page, static_cast<int>(pages_.size()));
}

// Null and widgets that are already pages are ignored, and the index is clamped. Inserting at or
// before the current page raises current_: with page 1 showing, an insertion at 0 makes it page 2.
// A widget that is already a child becomes a page without being added again.
void PageView::insertPage(Widget* page, int index) {
    if (!page || pages_.contains(page)) return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()));
    pages_.insert(static_cast<std::size_t>(index), page);
    if (page->getParent() != this) addChild(page);
    // Pages after the current one shift along; the one showing stays showing.
    if (pages_.size() > 1 && index <= current_) current_ = clampIndex(current_ + 1);
    offset_ = static_cast<float>(current_) * getContentSize().width;
    layoutPages();
}

// Goes through removeChild, where the page list is kept, so removing a page as a page or as a
// child has the same effect.
void PageView::removePage(Widget* page) {
    if (!page || !pages_.contains(page)) return;
    removeChild(page, true);
}

void PageView::removePageAtIndex(int index) {
    removePage(getPage(index));
}

void PageView::removeAllPages() {
    while (!pages_.empty()) removePage(pages_.back());
}

// Null for an index out of range; removePageAtIndex relies on that, since removePage ignores null.
Widget* PageView::getPage(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

void PageView::removeChild(Node* child, bool cleanup) {
    // Erasing from pages_ and leaving the parent may drop the last references, and the child is
    // still used in between.
    RefPtr<Node> keep(child);
    if (auto* w = dynamic_cast<Widget*>(child); w && pages_.contains(w)) {
        auto it = std::find(pages_.begin(), pages_.end(), w);
        const int index = static_cast<int>(it - pages_.begin());
        pages_.eraseObject(w);
        if (dragSender_ == w) dragSender_ = nullptr;
        // Keeps the same page showing: with page 2 current, removing page 0 makes it page 1. If
        // the current page itself was the last in the row, the clamp moves to the one before.
        if (index < current_) --current_;
        current_ = clampIndex(current_);
        offset_ = static_cast<float>(current_) * getContentSize().width;
    }
    Layout::removeChild(child, cleanup);
    layoutPages();
}

void PageView::removeAllChildrenWithCleanup(bool cleanup) {
    pages_.clear();
    dragSender_ = nullptr;
    current_ = 0;
    offset_ = 0;
    Layout::removeAllChildrenWithCleanup(cleanup);
}

// The empty case needs its own answer, because std::clamp is undefined when the upper bound (here
// -1) is below the lower.
int PageView::clampIndex(int index) const {
    if (pages_.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
}

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    // The offset is in points, so it must follow the width: on page 2, going from 300 to 400 wide
    // moves it from 600 to 800.
    offset_ = static_cast<float>(current_) * getContentSize().width;
    layoutPages();
}

// The anchor terms put the page's left edge at i * width - offset_ whatever its anchor. With width
// 300, offset 300 and anchor 0.5, page 1 is placed at x = 150 and fills the view.
void PageView::layoutPages() {
    const Size size = getContentSize();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Widget* page = pages_[i];
        // This runs on every scroll step, so the size is set only when it differs.
        if (!(page->getContentSize() == size)) page->setContentSize(size);
        const Vec2 a = page->getAnchorPoint();
        page->setPosition(
            {static_cast<float>(i) * size.width - offset_ + a.x * size.width, a.y * size.height});
    }
}

// --- scrolling -------------------------------------------------------------------------------------

void PageView::scrollToPage(int index) {
    scrollToPage(index, scrollDuration_);
}

void PageView::scrollToPage(int index, float seconds) {
    if (pages_.empty()) return;
    // Noted only at rest. Going from page 0 to 1 and back to 0 before the glide ends therefore
    // raises no event.
    if (!scrolling_) eventFromPage_ = current_;
    current_ = clampIndex(index);
    startScroll(seconds);
}

// A running glide is stopped first, or its next step would move the offset again. finishScroll is
// not used, as it would raise the event.
void PageView::setCurrentPageIndex(int index) {
    if (scrolling_) unschedule(kScrollKey);
    scrolling_ = false;
    current_ = clampIndex(index);
    offset_ = static_cast<float>(current_) * getContentSize().width;
    layoutPages();
}

void PageView::startScroll(float seconds) {
    // Starts from wherever the row is now, so a new target in mid-glide causes no jump.
    scrollFrom_ = offset_;
    scrollElapsed_ = 0;
    scrollTime_ = seconds;
    // Settles at once, which also keeps stepScroll from dividing by zero.
    if (seconds <= 0) {
        finishScroll();
        return;
    }
    if (!scrolling_) schedule([this](float dt) { stepScroll(dt); }, kScrollKey);
    scrolling_ = true;
}

void PageView::stepScroll(float dt) {
    scrollElapsed_ += dt;
    const float t = std::min(1.0f, scrollElapsed_ / scrollTime_);
    const float eased = 1 - (1 - t) * (1 - t);  // quick start, gentle landing
    // Worked out anew each frame, so the glide follows a change of target page or width. Halfway
    // in time the eased value is 0.75: from 0 to 300 the offset is then 225.
    const float target = static_cast<float>(current_) * getContentSize().width;
    offset_ = scrollFrom_ + (target - scrollFrom_) * eased;
    layoutPages();
    if (t >= 1) finishScroll();
}

void PageView::finishScroll() {
    if (scrolling_) unschedule(kScrollKey);
    scrolling_ = false;
    offset_ = static_cast<float>(current_) * getContentSize().width;
    layoutPages();
    if (current_ != eventFromPage_) {
        // Updated before the listener runs, so a scroll started from inside it does not report
        // this turn again.
        eventFromPage_ = current_;
        if (callback_) {
            // The listener may release the view or replace callback_, so both the view and the
            // function are held for the call.
            RefPtr<PageView> keep(this);
            PageViewCallback cb = callback_;
            cb(this, EventType::TURNING);
        }
    }
}

// --- touches ---------------------------------------------------------------------------------------

void PageView::beginDrag(Vec2 world, Widget* sender) {
    tracking_ = true;
    dragging_ = false;
    dragSender_ = sender;
    if (scrolling_) {
        // The finger catches the pages where they are.
        unschedule(kScrollKey);
        scrolling_ = false;
    } else {
        eventFromPage_ = current_;
    }
    dragStartX_ = convertToNodeSpace(world).x;
    dragStartOffset_ = offset_;
    // When a glide was caught, current_ already names the page it was heading for, and the swipe
    // counts from there.
    dragStartPage_ = current_;
}

void PageView::drag(Vec2 world) {
    if (!tracking_) return;
    const float dx = convertToNodeSpace(world).x - dragStartX_;
    if (!dragging_ && std::fabs(dx) > kDragThreshold) {
        dragging_ = true;
        // The descendant gives up its touch, so a button under the swipe is not clicked.
        if (dragSender_ && dragSender_ != this) dragSender_->loseTouch();
    }
    if (!dragging_) return;
    // The size is unsigned, so it is raised to at least 1 before subtracting. Three pages of 300
    // allow offsets from 0 to 600.
    const float maxOffset =
        static_cast<float>(std::max<std::size_t>(pages_.size(), 1) - 1) * getContentSize().width;
    offset_ = std::clamp(dragStartOffset_ - dx, 0.0f, maxOffset);
    layoutPages();
}

// With a width of 300 the finger must travel more than 60 points: -70 from page 1 goes to page 2,
// while -50 glides back to page 1.
void PageView::endDrag(Vec2 world) {
    if (!tracking_) return;
    tracking_ = false;
    dragSender_ = nullptr;
    const float width = getContentSize().width;
    if (dragging_) {
        dragging_ = false;
        const float dx = convertToNodeSpace(world).x - dragStartX_;
        int target = dragStartPage_;
        if (dx < -width * kTurnFraction) ++target;
        if (dx > width * kTurnFraction) --target;
        current_ = clampIndex(target);
    }
    // A touch that caught a glide without swiping lets it go on to its page. A plain tap finds the
    // offset in place and raises no event.
    if (offset_ != static_cast<float>(current_) * width)
        startScroll(scrollDuration_);
    else
        finishScroll();
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    beginDrag(touch->getLocation(), this);
    return true;
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    drag(touch->getLocation());
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    // endDrag may run the listener, which may release the view before the base call.
    RefPtr<PageView> keep(this);
    endDrag(touch->getLocation());
    Layout::onTouchEnded(touch, event);
}

// Handled like a lifted finger: a swipe that had gone far enough still turns the page.
void PageView::onTouchCancelled(Touch* touch, Event* event) {
    RefPtr<PageView> keep(this);
    endDrag(touch->getLocation());
    Layout::onTouchCancelled(touch, event);
}

// Feeds touches held by descendants into the same drag as the view's own, which is how a swipe can
// begin on a button. The base class is told in every case.
void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (isEnabled() && touch) {
        switch (type) {
            case TouchEventType::BEGAN: beginDrag(touch->getLocation(), sender); break;
            case TouchEventType::MOVED: drag(touch->getLocation()); break;
            case TouchEventType::ENDED:
            case TouchEventType::CANCELLED: endDrag(touch->getLocation()); break;
        }
    }
    Layout::interceptTouchEvent(type, sender, touch);
}

// --- drawing ---------------------------------------------------------------------------------------

void PageView::visit(Renderer* renderer, const AffineTransform& parent) {
    // Pages wholly outside the view are not drawn; hidden for the visit only.
    const float width = getContentSize().width;
    // Covers the first 64 pages; later ones are always visited and left to clipping.
    bool hidden[64] = {};
    const std::size_t n = std::min<std::size_t>(pages_.size(), 64);
    for (std::size_t i = 0; i < n; ++i) {
        Widget* page = pages_[i];
        const float left = static_cast<float>(i) * width - offset_;
        // Pages already hidden are not marked, so they stay hidden afterwards. With width 300 and
        // offset 100, pages 0 and 1 have left edges at -100 and 200 and are drawn, page 2 at 500
        // is not.
        if (page->isVisible() && (left >= width || left + width <= 0)) {
            page->setVisible(false);
            hidden[i] = true;
        }
    }
    Layout::visit(renderer, parent);
    for (std::size_t i = 0; i < n; ++i)
        if (hidden[i]) pages_[i]->setVisible(true);
}

}  // namespace engine::ui
