/*
 * Carries a touch from claim to callback for UI nodes, and keeps their look and size in step with
 * their state. onTouchBegan() decides whether a touch is taken; each event of a taken touch is
 * offered to the ancestor widgets through propagate() before the widget's own callback may hear of
 * it. An ancestor can call loseTouch() on the way, and touchLost_ then mutes the widget until the
 * touch ends as CANCELLED. Changes of state and size end in virtual hooks, where subclasses switch
 * pictures or lay out their content.
 */
#include "engine/ui/Widget.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine::ui {

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // Fading a panel fades what is on it; tinting a button (grey when locked, red when chosen) does
    // not tint the texts and icons on it.
    setCascadeOpacityEnabled(true);
    return true;
}

// --- state -----------------------------------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
    // Without this check, enabling twice would add the same listener to the dispatcher twice.
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        // The listener leaves the dispatcher but stays in listener_, ready to be added again on
        // the next enable.
        if (listener_) dispatcher->removeEventListener(listener_.get());
        return;
    }
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::createFor(this, swallow_);
    }
    dispatcher->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Overrides an earlier setBright(). To have a widget that takes touches but looks disabled,
    // call setBright(false) after setEnabled(true).
    bright_ = enabled;
    if (!enabled) highlighted_ = false;
    refreshState();
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    refreshState();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    refreshState();
}

void Widget::refreshState() {
    // The disabled look wins over the pressed one, so a highlighted widget that is not bright
    // still looks disabled.
    if (!bright_)
        onPressStateChangedToDisabled();
    else if (highlighted_)
        onPressStateChangedToPressed();
    else
        onPressStateChangedToNormal();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

// --- size ------------------------------------------------------------------------------------------

void Widget::setContentSize(Size size) {
    // From here on a new picture or text no longer resizes the widget, until
    // ignoreContentAdaptWithSize(true).
    ignoreSize_ = false;
    applyContentSize(size);
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    updateContentSizeWithRendererSize();
}

void Widget::updateContentSizeWithRendererSize() {
    if (ignoreSize_)
        applyContentSize(getVirtualRendererSize());
    else
        onSizeChanged();
}

void Widget::applyContentSize(Size size) {
    // Calls the Node version directly: the widget's own setContentSize() would clear ignoreSize_,
    // and the size would stop following the picture after the first update.
    Node::setContentSize(size);
    onSizeChanged();
}

// --- hit testing -----------------------------------------------------------------------------------

bool Widget::hitTest(Vec2 worldPoint) const {
    const Size s = getContentSize();
    if (s.width <= 0 || s.height <= 0) return false;
    // The point is brought into the widget's own space, so the test also holds for a moved, scaled
    // or rotated widget.
    return Rect(0, 0, s.width, s.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool Widget::isClippingParentContainsPoint(Vec2 worldPoint) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        // Plain nodes between widgets clip nothing here and are passed over; the walk goes on to
        // the root, since an outer widget may clip as well.
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->isClippingEnabled() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::isAncestorsVisible() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

Widget* Widget::getParentWidget() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

// --- touches ---------------------------------------------------------------------------------------

bool Widget::claimsTouchAt(Vec2 p) const {
    return enabled_ && touchEnabled_ && isAncestorsVisible() && hitTest(p) &&
           isClippingParentContainsPoint(p);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    touchLost_ = false;
    const Vec2 p = touch->getLocation();
    if (!claimsTouchAt(p)) return false;
    RefPtr<Widget> keep(this);  // a handler may remove this widget from the scene
    touchBegan_ = p;
    setHighlighted(true);
    // Runs before the widget's own callback, so ancestors hear of the touch first.
    propagate(TouchEventType::BEGAN, touch);
    sendEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchMoved_ = touch->getLocation();
    if (touchLost_) return;
    propagate(TouchEventType::MOVED, touch);
    // Checked again because an ancestor may have called loseTouch() during propagate(); going on
    // would light the widget up again and send a MOVED it should not get.
    if (touchLost_) return;
    setHighlighted(hitTest(touchMoved_) && isClippingParentContainsPoint(touchMoved_));
    sendEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchEnded_ = touch->getLocation();
    // Sent even for a lost touch, so that the ancestor that took it over learns of the lift.
    propagate(TouchEventType::ENDED, touch);
    // Worked out after propagate(), to count a loss that happens there, and before touchLost_ is
    // cleared and the handlers run. An ENDED handler that disables the widget therefore does not
    // stop the click.
    const bool over =
        !touchLost_ && enabled_ && hitTest(touchEnded_) && isClippingParentContainsPoint(touchEnded_);
    touchLost_ = false;
    setHighlighted(false);
    if (over) {
        sendEvent(TouchEventType::ENDED);
        if (clickCallback_) {
            // Calling a copy lets the handler replace or clear the click callback while it is
            // running.
            ClickCallback cb = clickCallback_;
            cb(this);
        }
    } else {
        sendEvent(TouchEventType::CANCELLED);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchEnded_ = touch->getLocation();
    propagate(TouchEventType::CANCELLED, touch);
    touchLost_ = false;
    setHighlighted(false);
    sendEvent(TouchEventType::CANCELLED);
}

void Widget::loseTouch() {
    // Sends nothing by itself. The flag silences further MOVED events and makes onTouchEnded()
    // choose CANCELLED, so no click follows.
    touchLost_ = true;
    setHighlighted(false);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!propagateTouches_) return;
    // The sender stays the widget that was touched, however far up the event goes. An override
    // that does not call this version ends the climb at its own level.
    if (Widget* parent = getParentWidget()) parent->interceptTouchEvent(type, sender, touch);
}

void Widget::propagate(TouchEventType type, Touch* touch) {
    if (!propagateTouches_) return;
    if (Widget* parent = getParentWidget()) parent->interceptTouchEvent(type, this, touch);
}

void Widget::sendEvent(TouchEventType type) {
    if (!touchCallback_) return;
    TouchCallback cb = touchCallback_;  // the handler may replace itself
    cb(this, type);
}

// --- pictures --------------------------------------------------------------------------------------

Sprite* Widget::makeImage(const std::string& name, TextureResType type) {
    // No name means no picture is wanted, so nothing is logged.
    if (name.empty()) return nullptr;
    // Layouts name pictures either way; a name that is not where it was said to be is tried as the other.
    auto fromFile = [&]() -> Sprite* {
        // The cache is asked first, so a texture held there under this name is found even if no
        // such file exists.
        if (Texture2D* t = TextureCache::getInstance().getTextureForKey(name))
            return Sprite::createWithTexture(t);
        return FileUtils::getInstance().isFileExist(name) ? Sprite::create(name) : nullptr;
    };
    auto fromFrame = [&]() -> Sprite* {
        SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        return f ? Sprite::createWithSpriteFrame(f) : nullptr;
    };
    Sprite* s = type == TextureResType::PLIST ? fromFrame() : fromFile();
    // A PLIST name without a frame is tried as a file, and a LOCAL name without a file as a frame;
    // the log line comes only when both fail.
    if (!s) s = type == TextureResType::PLIST ? fromFile() : fromFrame();
    if (!s) log("engine: widget image not found: %s", name.c_str());
    return s;
}

void Widget::drawOwn(Node* node, Renderer* renderer, const AffineTransform& world, Color3B tint) const {
    if (!node) return;
    const Color3B c = getDisplayedColor();
    // Each channel is a product over 255, rounded down: 200 with a tint of 128 gives 100, and a
    // white tint changes nothing. This replaces the node's own colour at each draw, so a lasting
    // tint has to come in through the parameter.
    node->setColor(Color3B{static_cast<std::uint8_t>(c.r * tint.r / 255),
                           static_cast<std::uint8_t>(c.g * tint.g / 255),
                           static_cast<std::uint8_t>(c.b * tint.b / 255)});
    node->setOpacity(getDisplayedOpacity());
    node->visit(renderer, world);
}

}  // namespace engine::ui
