#pragma once

#include <functional>
#include <optional>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/event/ControlListeners.h"
#include "engine/event/EventController.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListener.h"
#include "engine/node/Node.h"

namespace engine {
class Sprite;
class Touch;
}  // namespace engine

namespace engine::ui {

// A finger for the keyboard and the controller, where a scene is played by touching a field: a
// picture (a sight) that the arrow keys and the left stick move, whose touch is what a finger's
// would be. Space, Enter, the controller's A or its right trigger put the finger down where the
// picture is and keep it down while held (a drag, when the picture moves meanwhile); letting go
// lifts it. The keys 1 to 4, and the controller's left and right shoulders, X and Y, drag from a
// place the scene names (`dragSource`) to the picture; a finger down for shooting lifts for the
// drag and comes down again after it while its key is still held.
//
// It works while its node is in the running scene, and listens after the focus of the buttons
// (FocusNavigator), which takes the keys first when there is something to focus. It shows once a
// key or the controller moves it, and hides at a touch of the player's own.
class StickPointer : public Node {
public:
    ENGINE_CREATE_FUNC(StickPointer)
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* getTypeName() const override { return "StickPointer"; }

    // Its picture, centred on the point it touches.
    void setPicture(const std::string& file);
    // Where it may go, in its parent's space (the field); it starts in the middle.
    void setArea(const Rect& area);
    // Where the drag of quick pick `n` (1 to 4) starts, in world space; nothing when there is
    // nothing to drag from there now.
    std::function<std::optional<Vec2>(int n)> dragSource;

    // Speeds in points a second: a held arrow key, and the stick pushed all the way.
    static constexpr float kKeySpeed = 900;
    static constexpr float kStickSpeed = 1300;
    // How long a quick pick's drag takes from its source to the picture.
    static constexpr float kDragSeconds = 0.1f;

    bool isDown() const { return touch_ != nullptr; }
    bool isShowing() const { return showing_; }
    // The point it touches, in world space.
    Vec2 getTouchPoint() const;

    void update(float dt) override;

private:
    void onKey(EventKeyboard::KeyCode code, bool pressed, Event* event);
    void onButton(EventController::Button button, bool pressed, Event* event);
    void onAxis(EventController::Axis axis, float value, Event* event);
    void show();
    // The trigger (Space, Enter or the controller's A) down or up: a press at the sight, or its lift.
    void pull(bool pressed);
    void press();
    void lift();
    void startDrag(int n);
    void dispatch(EventTouch::EventCode code, Touch* touch);

    Sprite* picture_ = nullptr;
    Rect area_;
    bool haveArea_ = false;
    ControlListeners controls_;
    bool showing_ = false;
    bool pressing_ = false;  // our own touch is on its way
    // What moves it: the arrow keys held (left, right, down, up) and the stick.
    bool arrows_[4] = {};
    float stickX_ = 0, stickY_ = 0;
    // Why the finger is down: any of these held keeps it down.
    bool keyDown_ = false, buttonDown_ = false, triggerDown_ = false;
    RefPtr<Touch> touch_;
    // A quick pick's drag under way: from where, and how far along.
    bool dragging_ = false;
    Vec2 dragFrom_;
    float dragFor_ = 0;
};

}  // namespace engine::ui
