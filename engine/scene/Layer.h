#pragma once

#include "engine/event/EventKeyboard.h"
#include "engine/node/Node.h"

namespace engine {

class EventListenerKeyboard;

// A full-screen container. With keyboard enabled, onKeyReleased/onKeyPressed are called for keys.
class Layer : public Node {
public:
    ENGINE_CREATE_FUNC(Layer)
    ~Layer() override;
    bool init() override;
    const char* getTypeName() const override { return "Layer"; }

    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyboardListener_ != nullptr; }
    virtual void onKeyPressed(EventKeyboard::KeyCode /*code*/, Event* /*event*/) {}
    virtual void onKeyReleased(EventKeyboard::KeyCode /*code*/, Event* /*event*/) {}

private:
    EventListenerKeyboard* keyboardListener_ = nullptr;
};

// A layer filled with one colour (drawn as a solid quad).
class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    bool init(Color4B color, float width, float height);
    bool init() override { return init(Color4B{0, 0, 0, 0}, -1, -1); }
    const char* getTypeName() const override { return "LayerColor"; }
    void draw(Renderer* renderer, const AffineTransform& world) override;
};

}  // namespace engine
