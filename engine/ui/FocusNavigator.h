#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/event/ControlListeners.h"
#include "engine/event/EventController.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListener.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/Widget.h"

namespace engine {
class Event;
}

namespace engine::ui {

// Works the screens without a pointer. The arrows of the keyboard, and the d-pad and left stick of
// a controller, move a visible focus from button to button in the direction pressed; Enter, Space
// or the controller's A press the focused button, by a touch at its centre as a finger's would;
// the controller's B and Start are the Back key (as Escape is).
//
// What takes the focus is found, not declared: every focusable widget (a button, unless the game
// says otherwise with Widget::setFocusable) that a touch at its centre would reach now. The touch
// listeners are asked in the order a touch would meet them; one that is no widget but swallows
// (a modal panel's blocker) claims where its wouldClaim says, or everywhere, so nothing behind it
// takes the focus.
//
// The focus shows once a key or the controller has been used, starting on the screen's main button
// (Widget::setFocusedFirst) or nearest the middle, and hides at the next touch; when what it was on
// goes, it moves to what took its place, else to where it starts, as soon as there is something. With nothing
// to focus (a battle's field), the keys and the controller go on to the other listeners.
class FocusNavigator {
public:
    enum class Direction { Up, Down, Left, Right };

    static FocusNavigator& getInstance();

    // Listens to the director's dispatcher ahead of the scenes and draws its ring over them. A
    // director's reset() takes both away; install again after one.
    void install();
    void uninstall();
    bool isInstalled() const;

    // What the keys do, for tests and scripts: true when something was focused or pressed.
    bool move(Direction direction);
    bool press();
    // The widget with the focus, when it still may have it; null when none.
    Widget* focused();
    bool isShowing() const { return showing_; }
    // Every widget that may take the focus now, in the order a touch would reach them.
    std::vector<Widget*> candidates();

    // The widget a move goes to from `from` among `candidates` (their world boxes), or -1: of those
    // whose centre lies that way, the nearest in the same row (or column), else the nearest with
    // the distance aside weighing double.
    static int nextInDirection(const Rect& from, const std::vector<Rect>& candidates, Direction direction);

private:
    FocusNavigator() = default;
    void onKey(EventKeyboard::KeyCode code, bool pressed, Event* event);
    void onButton(EventController::Button button, bool pressed, Event* event);
    void onAxis(EventController::Axis axis, float value, Event* event);
    // A navigation input: true when it was used (and so goes no further).
    bool hold(Direction direction);
    void release(Direction direction);
    void update(float dt);
    void show(Widget* widget);
    void hide();
    static Rect worldBox(const Widget* widget);

    ControlListeners controls_;
    RefPtr<FocusRing> ring_;
    RefPtr<Widget> focused_;
    Rect focusedBox_;  // where the focused widget was last seen
    bool showing_ = false;
    bool seeking_ = false;   // what had the focus went with nothing to take it yet
    bool pressing_ = false;  // our own touch is on its way
    float shownFor_ = 0;
    // A direction held down repeats, after a pause, while it is held.
    bool holding_ = false;
    Direction held_ = Direction::Up;
    float heldFor_ = 0;
    float stickX_ = 0, stickY_ = 0;
    // Keys and buttons whose press moved or pressed the focus: their release is ours too.
    std::vector<EventKeyboard::KeyCode> keysTaken_;
    std::vector<EventController::Button> buttonsTaken_;
    std::vector<EventListenerTouchOneByOne*> order_;  // scratch, kept to allocate nothing per frame
};

}  // namespace engine::ui
