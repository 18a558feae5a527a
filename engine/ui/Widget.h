#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/event/EventListener.h"
#include "engine/node/Node.h"

namespace engine {
class Renderer;
class Sprite;
}  // namespace engine

namespace engine::ui {

// Where a widget's picture comes from: an image file, or a frame of a loaded sprite sheet.
enum class TextureResType { LOCAL, PLIST };

// Base of the touchable UI elements. A touch-enabled widget listens with the scene-graph priority
// of its node and swallows the touches it claims. It claims a touch that begins inside its content
// rectangle (in world space) while it is enabled and visible all the way up; BEGAN, MOVED, then
// ENDED when the finger is lifted over it, CANCELLED when it is lifted elsewhere or the system
// cancels the touch. A disabled widget takes no touch at all, so the touch goes to what is behind.
//
// Touch events are also offered to the nearest ancestor widget (interceptTouchEvent), which lets a
// page view turn pages by a swipe that starts on a button; once the page view takes the swipe the
// button's touch ends as CANCELLED.
//
// The pictures and texts a widget draws are its own, not children: its children are only what the
// game or the layout file put there. Widgets cascade their opacity to their children, not their colour.
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELLED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    ENGINE_CREATE_FUNC(Widget)
    bool init() override;
    const char* getTypeName() const override { return "Widget"; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget ignores touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The look only: a widget that is not bright shows its disabled look but still takes touches.
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    // Pressed (a finger is down over it).
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    void setSwallowTouches(bool swallow);
    void setPropagateTouchEvents(bool propagate) { propagateTouches_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouches_; }

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    // Called after ENDED, for callers that only care about taps.
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // A widget with a picture takes the picture's size until it is given a size of its own.
    void setContentSize(Size size) override;
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }

    // Whether a point in world space lies on the widget's content rectangle.
    virtual bool hitTest(Vec2 worldPoint) const;
    // Whether a touch beginning at that point would be this widget's: enabled, touchable, visible all
    // the way up, hit, and inside its clipping ancestors.
    bool claimsTouchAt(Vec2 worldPoint) const;

    // Whether the keyboard and a controller's focus stops here (FocusNavigator). Buttons take it
    // unless told otherwise; any other touchable widget takes it when told.
    void setFocusable(bool focusable) { focusable_ = focusable; }
    bool isFocusable() const { return focusable_.value_or(defaultFocusable()); }
    // Where the focus starts on its screen (its main button), instead of nearest the middle.
    void setFocusedFirst(bool first) { focusedFirst_ = first; }
    bool isFocusedFirst() const { return focusedFirst_; }
    // False when a clipping ancestor (a page view) does not contain the point.
    bool isClippingParentContainsPoint(Vec2 worldPoint) const;
    bool isAncestorsVisible() const;
    Vec2 getTouchBeganPosition() const { return touchBegan_; }
    Vec2 getTouchMovePosition() const { return touchMoved_; }
    Vec2 getTouchEndPosition() const { return touchEnded_; }

    // A touch event of a descendant widget, offered before it goes further up. The default passes it on.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Called by an ancestor that has taken over the current touch: it will end as CANCELLED.
    void loseTouch();

    // Whether this widget clips its children (touches outside it do not reach them).
    virtual bool isClippingEnabled() const { return false; }

protected:
    virtual bool defaultFocusable() const { return false; }
    // The look for a state; subclasses switch pictures here.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void onSizeChanged() {}
    // Size of the picture the content size follows; zero when the widget has none.
    virtual Size getVirtualRendererSize() const { return {}; }
    // Re-reads the picture's size into the content size, unless a size was given.
    void updateContentSizeWithRendererSize();

    // Loads a picture; null (and a log line) when the file or frame is missing.
    static Sprite* makeImage(const std::string& name, TextureResType type);
    // Draws one of the widget's own nodes in the widget's space, with the widget's colour and
    // opacity (times `tint`).
    void drawOwn(Node* node, Renderer* renderer, const AffineTransform& world,
                 Color3B tint = Color3B::white()) const;

    Widget* getParentWidget() const;
    void refreshState();

    // Reached through the widget's own listener (EventListenerTouchOneByOne::createFor).
    friend class engine::EventListenerTouchOneByOne;
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

private:
    void applyContentSize(Size size);
    void sendEvent(TouchEventType type);
    void propagate(TouchEventType type, Touch* touch);

    RefPtr<EventListenerTouchOneByOne> listener_;
    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool propagateTouches_ = true;
    bool ignoreSize_ = true;
    bool touchLost_ = false;
    std::optional<bool> focusable_;
    bool focusedFirst_ = false;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
};

}  // namespace engine::ui
