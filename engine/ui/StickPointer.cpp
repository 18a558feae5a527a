/*
 * Lets arrow keys, a controller stick, buttons and a trigger act as one finger. Input handlers
 * record what is held and put the finger down, lift it or start a drag; update moves the pointer
 * each frame and carries a drag along. The touches go through the event dispatcher like any other.
 * touch_ is set exactly while the finger is down, and it is cleared before the closing ENDED or
 * CANCELLED is sent, so a handler that calls back finds no finger.
 */
#include "engine/ui/StickPointer.h"

#include <algorithm>
#include <cmath>

#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/node/Sprite.h"
#include "engine/scene/Director.h"

namespace engine::ui {

namespace {
// After the focus of the buttons (-1000), ahead of the scenes.
constexpr int kPriority = -900;
// A trigger pulled past the first puts the finger down; let go under the second, it lifts.
constexpr float kTriggerPulled = 0.5f;
// The gap between the two limits stops a wavering trigger from firing repeatedly: 0.55 presses,
// 0.45 still holds, 0.29 lets go.
constexpr float kTriggerLetGo = 0.3f;

using Key = EventKeyboard::KeyCode;
using Button = EventController::Button;
using Axis = EventController::Axis;
using Code = EventTouch::EventCode;
}  // namespace

// Starts hidden; the first input that uses the pointer shows it.
bool StickPointer::init() {
    if (!Node::init()) return false;
    setVisible(false);
    return true;
}

// The old picture leaves the tree before the new one is made. If the file gives no sprite, the
// pointer works on without a picture.
void StickPointer::setPicture(const std::string& file) {
    if (picture_) picture_->removeFromParent();
    picture_ = Sprite::create(file);
    if (picture_) addChild(picture_);
}

// The area is in the parent's coordinates, like the position. Setting it also moves the pointer to
// the middle, and update keeps it inside from then on.
void StickPointer::setArea(const Rect& area) {
    area_ = area;
    haveArea_ = true;
    setPosition(area.getMidX(), area.getMidY());
}

void StickPointer::onEnter() {
    Node::onEnter();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The player's own touch or click hides the picture.
    controls_.add(dispatcher, kPriority,
                  {[this](Key code, bool pressed, Event* e) { onKey(code, pressed, e); },
                   [this](Button b, bool pressed, Event* e) { onButton(b, pressed, e); },
                   [this](Axis a, float v, Event* e) { onAxis(a, v, e); },
                   [this] {
                       // pressing_ is true while dispatch sends one of the pointer's own touches,
                       // and those must not hide the picture.
                       if (pressing_) return;
                       showing_ = false;
                       setVisible(false);
                   }});
    scheduleUpdate();
}

void StickPointer::onExit() {
    // A finger still down is cancelled: the scene that had it is going.
    if (touch_) {
        RefPtr<Touch> t = touch_;
        touch_.reset();
        dragging_ = false;
        dispatch(Code::CANCELLED, t);
    }
    controls_.remove(Director::getInstance()->getEventDispatcher());
    unscheduleUpdate();
    Node::onExit();
}

// Touches are sent in world coordinates; without a parent the position is taken as it is.
Vec2 StickPointer::getTouchPoint() const {
    return getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
}

void StickPointer::show() {
    showing_ = true;
    setVisible(true);
}

// Handlers may clear touch_ while the event is under way, so the touch is held here until
// dispatching ends.
void StickPointer::dispatch(EventTouch::EventCode code, Touch* touch) {
    RefPtr<Touch> keep(touch);
    pressing_ = true;
    Director::getInstance()->getEventDispatcher()->dispatchTouch(code, touch);
    pressing_ = false;
}

// Several inputs can be held at once; the first puts the finger down and the others change
// nothing.
void StickPointer::press() {
    if (touch_) return;
    touch_ = new Touch();
    touch_->release();  // the RefPtr holds the only reference
    touch_->setTouchInfo(0, getTouchPoint());
    dispatch(Code::BEGAN, touch_);
}

// The finger lifts only when no input holds it and no drag is using it. With Space and A both
// held, letting go of Space leaves it down. Callers must clear their own flag before calling.
void StickPointer::lift() {
    if (!touch_ || dragging_ || keyDown_ || buttonDown_ || triggerDown_) return;
    RefPtr<Touch> t = touch_;
    touch_.reset();
    t->setTouchInfo(0, getTouchPoint());
    dispatch(Code::ENDED, t);
}

// Asks dragSource for the world point where drag n (1 to 4) begins; no source or no point means no
// drag. A second drag is ignored while one is running.
void StickPointer::startDrag(int n) {
    if (dragging_ || !dragSource) return;
    std::optional<Vec2> from = dragSource(n);
    if (!from) return;
    show();
    if (touch_) {
        // One finger: the shot lifts for the drag, and comes down again after it if still held.
        RefPtr<Touch> shot = touch_;
        touch_.reset();
        shot->setTouchInfo(0, getTouchPoint());
        dispatch(Code::ENDED, shot);
    }
    touch_ = new Touch();
    touch_->release();
    // The finger comes down at the source, not at the picture; update then leads it to the
    // picture.
    touch_->setTouchInfo(0, *from);
    dragging_ = true;
    dragFrom_ = *from;
    dragFor_ = 0;
    dispatch(Code::BEGAN, touch_);
}

void StickPointer::pull(bool pressed) {
    if (pressed) {
        show();
        press();
    } else {
        lift();
    }
}

void StickPointer::onKey(Key code, bool pressed, Event* event) {
    // The order left, right, down, up is what update relies on when it subtracts the pairs.
    int arrow = -1;
    switch (code) {
        case Key::KEY_LEFT_ARROW: arrow = 0; break;
        case Key::KEY_RIGHT_ARROW: arrow = 1; break;
        case Key::KEY_DOWN_ARROW: arrow = 2; break;
        case Key::KEY_UP_ARROW: arrow = 3; break;
        case Key::KEY_SPACE:
        case Key::KEY_ENTER:
            // Set before pull, because lift reads it to decide whether anything still holds the
            // finger.
            keyDown_ = pressed;
            pull(pressed);
            event->stopPropagation();
            return;
        case Key::KEY_1:
        case Key::KEY_2:
        case Key::KEY_3:
        case Key::KEY_4:
            // Relies on the codes of the four number keys being consecutive: KEY_3 gives 3. The
            // release does nothing but is consumed as well.
            if (pressed) startDrag(static_cast<int>(code) - static_cast<int>(Key::KEY_1) + 1);
            event->stopPropagation();
            return;
        default: return;
    }
    arrows_[arrow] = pressed;
    if (pressed) show();
    event->stopPropagation();
}

void StickPointer::onButton(Button button, bool pressed, Event* event) {
    // The shoulders, X and Y give the same drag numbers 1 to 4 as the number keys.
    int pick = 0;
    switch (button) {
        case Button::A:
            buttonDown_ = pressed;
            pull(pressed);
            event->stopPropagation();
            return;
        case Button::LeftShoulder: pick = 1; break;
        case Button::RightShoulder: pick = 2; break;
        case Button::X: pick = 3; break;
        case Button::Y: pick = 4; break;
        default: return;
    }
    if (pressed) startDrag(pick);
    event->stopPropagation();
}

// Stick values are only stored here, since a stick held still may report nothing new; update
// applies them every frame.
void StickPointer::onAxis(Axis axis, float value, Event* event) {
    switch (axis) {
        case Axis::LeftX: stickX_ = value; break;
        case Axis::LeftY: stickY_ = value; break;
        case Axis::RightTrigger:
            if (!triggerDown_ && value > kTriggerPulled) {
                triggerDown_ = true;
                show();
                press();
            } else if (triggerDown_ && value < kTriggerLetGo) {
                triggerDown_ = false;
                lift();
            }
            break;
        default: return;
    }
    // A stick back at zero does not bring back a hidden picture.
    if (stickX_ != 0 || stickY_ != 0) show();
    event->stopPropagation();
}

void StickPointer::update(float dt) {
    // Opposite arrows held together cancel out, and stick and arrows add up: half a stick to the
    // right plus the right arrow gives half of kStickSpeed plus kKeySpeed.
    float vx = stickX_ * kStickSpeed + (arrows_[1] - arrows_[0]) * kKeySpeed;
    float vy = stickY_ * kStickSpeed + (arrows_[3] - arrows_[2]) * kKeySpeed;
    if (vx != 0 || vy != 0) {
        Vec2 p = getPosition();
        p.x += vx * dt;
        p.y += vy * dt;
        if (haveArea_) {
            p.x = std::clamp(p.x, area_.getMinX(), area_.getMaxX());
            p.y = std::clamp(p.y, area_.getMinY(), area_.getMaxY());
        }
        setPosition(p);
        // A held shot follows the pointer. During a drag the block below sends the moves instead.
        if (touch_ && !dragging_) {
            touch_->setTouchInfo(0, getTouchPoint());
            dispatch(Code::MOVED, touch_);
        }
    }
    if (dragging_ && touch_) {
        // From the source to the picture, in a few frames, as a finger drags.
        dragFor_ += dt;
        const float t = std::min(1.0f, dragFor_ / kDragSeconds);
        // Read every frame, so the drag ends at the picture even if it moves meanwhile. From (100,
        // 0) to (300, 200), half the time gives (200, 100).
        const Vec2 to = getTouchPoint();
        touch_->setTouchInfo(
            0, {dragFrom_.x + (to.x - dragFrom_.x) * t, dragFrom_.y + (to.y - dragFrom_.y) * t});
        dispatch(Code::MOVED, touch_);
        if (t >= 1) {
            dragging_ = false;
            RefPtr<Touch> done = touch_;
            // Must be empty before press runs below, as press does nothing while a finger is down.
            touch_.reset();
            dispatch(Code::ENDED, done);
            // A shot key held through the drag puts the finger down again.
            if (keyDown_ || buttonDown_ || triggerDown_) press();
        }
    }
}

}  // namespace engine::ui
