#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/node/Scheduler.h"
#include "engine/scene/Director.h"

namespace engine::ui {

namespace {
// Ahead of every scene's own listeners (negative fixed priorities come first).
constexpr int kPriority = -1000;
// A held direction repeats after this, then this often.
constexpr float kRepeatDelay = 0.45f;
constexpr float kRepeatEvery = 0.12f;
// A stick counts as pushed past the first, and as let go under the second.
constexpr float kStickPushed = 0.6f;
constexpr float kStickLetGo = 0.3f;

Vec2 centre(const Rect& r) {
    return {r.getMidX(), r.getMidY()};
}

using Key = EventKeyboard::KeyCode;
using Button = EventController::Button;
}  // namespace

FocusNavigator& FocusNavigator::getInstance() {
    static FocusNavigator navigator;
    return navigator;
}

bool FocusNavigator::isInstalled() const {
    return controls_.isAdded();
}

void FocusNavigator::install() {
    if (isInstalled()) return;
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // A touch or click of the player's own hides the focus and goes on as it would.
    controls_.add(dispatcher, kPriority,
                  {[this](Key code, bool pressed, Event* e) { onKey(code, pressed, e); },
                   [this](Button b, bool pressed, Event* e) { onButton(b, pressed, e); },
                   [this](EventController::Axis a, float v, Event* e) { onAxis(a, v, e); },
                   [this] {
                       if (!pressing_) hide();
                   }});
    ring_ = FocusRing::create();
    director->addOverlay(ring_);
    director->getScheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, false);
    hide();
}

void FocusNavigator::uninstall() {
    Director* director = Director::getInstance();
    controls_.remove(director->getEventDispatcher());
    if (ring_) director->removeOverlay(ring_);
    director->getScheduler()->unscheduleUpdate(this);
    ring_.reset();
    focused_.reset();
    showing_ = holding_ = seeking_ = false;
    keysTaken_.clear();
    buttonsTaken_.clear();
}

Rect FocusNavigator::worldBox(const Widget* widget) {
    const Size s = widget->getContentSize();
    const Vec2 corners[4] = {widget->convertToWorldSpace({0, 0}), widget->convertToWorldSpace({s.width, 0}),
                             widget->convertToWorldSpace({0, s.height}),
                             widget->convertToWorldSpace({s.width, s.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<Widget*> FocusNavigator::candidates() {
    std::vector<Widget*> out;
    Director::getInstance()->getEventDispatcher()->touchListenersInOrder(order_);
    // Whom a touch at `at` would reach first: a widget that claims it, or nobody when a swallowing
    // listener of something else stands in front.
    auto reachedAt = [this](Vec2 at) -> Widget* {
        for (EventListenerTouchOneByOne* l : order_) {
            if (l == controls_.touchWatch()) continue;
            if (auto* w = dynamic_cast<Widget*>(l->getAssociatedNode())) {
                if (w->claimsTouchAt(at) && l->isSwallowTouches()) return w;
            } else if (l->isSwallowTouches() && (!l->wouldClaim || l->wouldClaim(at))) {
                return nullptr;
            }
        }
        return nullptr;
    };
    const Size screen = Director::getInstance()->getWinSize();
    for (EventListenerTouchOneByOne* l : order_) {
        auto* w = dynamic_cast<Widget*>(l->getAssociatedNode());
        if (!w || !w->isFocusable()) continue;
        const Vec2 c = centre(worldBox(w));
        if (c.x < 0 || c.y < 0 || c.x > screen.width || c.y > screen.height) continue;
        if (reachedAt(c) == w) out.push_back(w);
    }
    return out;
}

Widget* FocusNavigator::focused() {
    if (!focused_) return nullptr;
    for (Widget* w : candidates())
        if (w == focused_.get()) return w;
    return nullptr;
}

int FocusNavigator::nextInDirection(const Rect& from, const std::vector<Rect>& candidates,
                                    Direction direction) {
    const Vec2 c = centre(from);
    const bool vertical = direction == Direction::Up || direction == Direction::Down;
    int best = -1;
    bool bestInLine = false;
    float bestScore = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Rect& r = candidates[i];
        const Vec2 p = centre(r);
        // Along: how far that way (up is +y, as the design space has it); across: how far aside.
        float along = 0;
        switch (direction) {
            case Direction::Up: along = p.y - c.y; break;
            case Direction::Down: along = c.y - p.y; break;
            case Direction::Left: along = c.x - p.x; break;
            case Direction::Right: along = p.x - c.x; break;
        }
        if (along <= 1) continue;  // not that way (the focused one itself among them)
        const float across = vertical ? p.x - c.x : p.y - c.y;
        // In line: in the same row (or column) as the focused one. Those come first, nearest first;
        // the rest by distance, the distance aside weighing double.
        const bool inLine = vertical ? r.getMinX() < from.getMaxX() && r.getMaxX() > from.getMinX()
                                     : r.getMinY() < from.getMaxY() && r.getMaxY() > from.getMinY();
        const float score = inLine ? along : along + 2 * std::fabs(across);
        if ((inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            best = static_cast<int>(i);
            bestInLine = inLine;
            bestScore = score;
        }
    }
    return best;
}

bool FocusNavigator::move(Direction direction) {
    const std::vector<Widget*> all = candidates();
    if (all.empty()) {
        hide();
        return false;
    }
    Widget* current = nullptr;
    for (Widget* w : all)
        if (w == focused_.get()) current = w;
    if (!current || !showing_) {
        // The first use shows where the focus is (or starts it): nothing moves yet.
        Widget* start = current;
        if (!start) {
            for (Widget* w : all)
                if (w->isFocusedFirst()) {
                    start = w;
                    break;
                }
        }
        if (!start) {
            // Nearest the middle of the screen, where a screen's main button usually is.
            const Size screen = Director::getInstance()->getWinSize();
            const Vec2 middle{screen.width / 2, screen.height / 2};
            float nearest = std::numeric_limits<float>::max();
            for (Widget* w : all) {
                const Vec2 c = centre(worldBox(w));
                const float d = (c.x - middle.x) * (c.x - middle.x) + (c.y - middle.y) * (c.y - middle.y);
                if (d < nearest) {
                    nearest = d;
                    start = w;
                }
            }
        }
        show(start);
        return true;
    }
    std::vector<Rect> boxes;
    boxes.reserve(all.size());
    for (Widget* w : all) boxes.push_back(worldBox(w));
    const int next = nextInDirection(worldBox(current), boxes, direction);
    if (next >= 0) show(all[static_cast<std::size_t>(next)]);
    return true;
}

bool FocusNavigator::press() {
    Widget* w = focused();
    if (!w || !showing_) return false;
    // A finger's tap at its centre, through the dispatcher as every touch goes.
    const Vec2 at = centre(worldBox(w));
    RefPtr<Touch> touch(new Touch());
    touch->release();  // the RefPtr holds the only reference
    touch->setTouchInfo(0, at);
    RefPtr<Widget> keep(w);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    pressing_ = true;
    dispatcher->dispatchTouch(EventTouch::EventCode::BEGAN, touch);
    dispatcher->dispatchTouch(EventTouch::EventCode::ENDED, touch);
    pressing_ = false;
    return true;
}

bool FocusNavigator::hold(Direction direction) {
    if (!move(direction)) return false;
    holding_ = true;
    held_ = direction;
    heldFor_ = 0;
    return true;
}

void FocusNavigator::release(Direction direction) {
    if (holding_ && held_ == direction) holding_ = false;
}

void FocusNavigator::onKey(Key code, bool pressed, Event* event) {
    // A key whose press was ours is ours when it is let go too.
    if (!pressed) {
        auto it = std::find(keysTaken_.begin(), keysTaken_.end(), code);
        if (it != keysTaken_.end()) {
            keysTaken_.erase(it);
            event->stopPropagation();
        }
    }
    bool used = false;
    switch (code) {
        case Key::KEY_UP_ARROW: used = pressed ? hold(Direction::Up) : (release(Direction::Up), false); break;
        case Key::KEY_DOWN_ARROW:
            used = pressed ? hold(Direction::Down) : (release(Direction::Down), false);
            break;
        case Key::KEY_LEFT_ARROW:
            used = pressed ? hold(Direction::Left) : (release(Direction::Left), false);
            break;
        case Key::KEY_RIGHT_ARROW:
            used = pressed ? hold(Direction::Right) : (release(Direction::Right), false);
            break;
        case Key::KEY_ENTER:
        case Key::KEY_SPACE:
            // The first Enter shows the focus; the next presses.
            used = pressed && (showing_ ? press() : move(Direction::Up));
            break;
        default: break;
    }
    if (used) {
        keysTaken_.push_back(code);
        event->stopPropagation();
    }
}

void FocusNavigator::onButton(Button button, bool pressed, Event* event) {
    if (!pressed) {
        auto it = std::find(buttonsTaken_.begin(), buttonsTaken_.end(), button);
        if (it != buttonsTaken_.end()) {
            buttonsTaken_.erase(it);
            event->stopPropagation();
        }
    }
    bool used = false;
    switch (button) {
        case Button::DpadUp: used = pressed ? hold(Direction::Up) : (release(Direction::Up), false); break;
        case Button::DpadDown:
            used = pressed ? hold(Direction::Down) : (release(Direction::Down), false);
            break;
        case Button::DpadLeft:
            used = pressed ? hold(Direction::Left) : (release(Direction::Left), false);
            break;
        case Button::DpadRight:
            used = pressed ? hold(Direction::Right) : (release(Direction::Right), false);
            break;
        case Button::A: used = pressed && (showing_ ? press() : move(Direction::Up)); break;
        case Button::B:
        case Button::Start:
            // The Back key, as the keyboard's Escape and the phone's Back are.
            if (!pressed) {
                EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
                dispatcher->dispatchKey(Key::KEY_BACK, true);
                dispatcher->dispatchKey(Key::KEY_BACK, false);
            }
            event->stopPropagation();
            break;
        default: break;
    }
    if (used) {
        buttonsTaken_.push_back(button);
        event->stopPropagation();
    }
}

void FocusNavigator::onAxis(EventController::Axis axis, float value, Event* event) {
    if (axis != EventController::Axis::LeftX && axis != EventController::Axis::LeftY) return;
    const bool wasPushed = std::max(std::fabs(stickX_), std::fabs(stickY_)) > kStickPushed;
    (axis == EventController::Axis::LeftX ? stickX_ : stickY_) = value;
    const float x = stickX_, y = stickY_;
    const bool pushed = std::max(std::fabs(x), std::fabs(y)) > kStickPushed;
    if (pushed && !wasPushed) {
        const Direction d = std::fabs(x) > std::fabs(y) ? (x > 0 ? Direction::Right : Direction::Left)
                                                        : (y > 0 ? Direction::Up : Direction::Down);
        if (hold(d)) event->stopPropagation();
    } else if (std::max(std::fabs(x), std::fabs(y)) < kStickLetGo && holding_) {
        holding_ = false;
    } else if (showing_ && holding_) {
        event->stopPropagation();  // the stick still steers the focus, not what lies behind it
    }
}

void FocusNavigator::update(float dt) {
    if (!showing_ && !seeking_) return;
    Widget* w = showing_ ? focused() : nullptr;
    if (!w) {
        // What had the focus went. A button shown in its place (a toggle's other face, the next
        // screen's) takes it, so the next press goes on from the last; else (a panel came over it,
        // the scene changed) the nearest to the middle. With nothing to focus (a screen on its way
        // in) the ring waits for something, as the player still works the keys.
        focused_.reset();
        showing_ = false;
        Widget* inItsPlace = nullptr;
        for (Widget* c : candidates())
            if (focusedBox_.containsPoint(centre(worldBox(c)))) {
                inItsPlace = c;
                break;
            }
        if (inItsPlace)
            show(inItsPlace);
        else if (!move(Direction::Up)) {
            seeking_ = true;
            return;
        }
        w = focused_.get();
    }
    seeking_ = false;
    focusedBox_ = worldBox(w);
    shownFor_ += dt;
    if (ring_) {
        ring_->surround(focusedBox_);
        ring_->breathe(shownFor_);
    }
    if (holding_) {
        heldFor_ += dt;
        if (heldFor_ >= kRepeatDelay) {
            heldFor_ = kRepeatDelay - kRepeatEvery;
            move(held_);
        }
    }
}

void FocusNavigator::show(Widget* widget) {
    if (widget != focused_.get()) shownFor_ = 0;
    focused_ = widget;
    showing_ = widget != nullptr;
    if (showing_) focusedBox_ = worldBox(widget);
    if (!ring_) return;
    ring_->setVisible(showing_);
    if (showing_) ring_->surround(worldBox(widget));
}

void FocusNavigator::hide() {
    showing_ = false;
    seeking_ = false;
    holding_ = false;
    if (ring_) ring_->setVisible(false);
}

}  // namespace engine::ui
