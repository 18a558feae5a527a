#pragma once

#include <functional>

#include "engine/base/Vector.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

// Pages side by side, one showing at a time. Pages are children sized to the view and laid out in a
// row; a swipe of more than a fifth of the width turns to the next or previous page (the page
// follows the finger meanwhile), scrollToPage glides there over a short time. A swipe may start on
// a button of a page: once the finger has moved a little the page view takes the touch and the
// button's touch ends as CANCELLED. The listener hears TURNING when a scroll settles on a page other
// than the one it started from. Only the pages that overlap the view are drawn.
class PageView : public Layout {
public:
    enum class EventType { TURNING };
    using PageViewCallback = std::function<void(Ref* sender, EventType type)>;

    static constexpr float kDragThreshold = 10;   // points before a touch counts as a swipe
    static constexpr float kTurnFraction = 0.2f;  // of the width, to turn a page
    static constexpr float kDefaultScrollDuration = 0.3f;

    ENGINE_CREATE_FUNC(PageView)
    bool init() override;
    const char* getTypeName() const override { return "PageView"; }

    void addPage(Widget* page);
    void insertPage(Widget* page, int index);
    void removePage(Widget* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    const Vector<Widget>& getPages() const { return pages_; }
    std::size_t getPageCount() const { return pages_.size(); }
    Widget* getPage(int index) const;

    // Glides to a page (clamped to the pages there are); the index changes at once.
    void scrollToPage(int index);
    void scrollToPage(int index, float seconds);
    // Jumps to a page without a glide and without an event.
    void setCurrentPageIndex(int index);
    int getCurrentPageIndex() const { return current_; }
    bool isScrolling() const { return scrolling_; }
    // How far the row of pages is moved to the left, in points.
    float getScrollOffset() const { return offset_; }
    void setScrollDuration(float seconds) { scrollDuration_ = seconds; }

    void addEventListener(PageViewCallback callback) { callback_ = std::move(callback); }

    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void visit(Renderer* renderer, const AffineTransform& parent) override;

protected:
    void onSizeChanged() override;
    void onScroll(EventScroll* event);
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    int clampIndex(int index) const;
    void layoutPages();
    void beginDrag(Vec2 world, Widget* sender);
    void drag(Vec2 world);
    void endDrag(Vec2 world);
    void startScroll(float seconds);
    void stepScroll(float dt);
    void finishScroll();

    Vector<Widget> pages_;
    int current_ = 0;
    RefPtr<EventListenerScroll> wheel_;
    float wheelTurn_ = 0;  // wheel steps towards the next turn
    float offset_ = 0;

    bool tracking_ = false, dragging_ = false;
    float dragStartX_ = 0, dragStartOffset_ = 0;
    int dragStartPage_ = 0;
    Widget* dragSender_ = nullptr;  // the descendant that holds the touch, or this

    bool scrolling_ = false;
    float scrollFrom_ = 0, scrollElapsed_ = 0, scrollTime_ = 0;
    float scrollDuration_ = kDefaultScrollDuration;
    int eventFromPage_ = 0;
    PageViewCallback callback_;
};

}  // namespace engine::ui
