/*
 * Takes a single touch from began through moved to ended or cancelled; move, up and cancel do
 * nothing without a touch, and a second down first cancels the one still held.
 */
#include "engine/testing/TouchInjector.h"

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace engine {

void TouchInjector::down(Vec2 p) {
    if (touch_) cancel(touch_->getLocation());
    touch_ = new Touch();
    touch_->release();  // RefPtr holds the only reference
    touch_->setTouchInfo(0, p);
    Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::BEGAN, touch_);
}

void TouchInjector::move(Vec2 p) {
    if (!touch_) return;
    touch_->setTouchInfo(0, p);
    Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::MOVED, touch_);
}

void TouchInjector::up(Vec2 p) {
    if (!touch_) return;
    touch_->setTouchInfo(0, p);
    // The member is emptied before the dispatch while `t` keeps the touch alive, so a handler that
    // calls down again does not cancel the touch that is just ending.
    RefPtr<Touch> t = touch_;
    touch_.reset();
    Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::ENDED, t);
}

void TouchInjector::cancel(Vec2 p) {
    if (!touch_) return;
    touch_->setTouchInfo(0, p);
    RefPtr<Touch> t = touch_;
    touch_.reset();
    Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::CANCELLED, t);
}

}  // namespace engine
