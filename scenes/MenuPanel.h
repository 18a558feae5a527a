#pragma once

#include <string>

#include "engine/event/EventKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Touch;
namespace ui {
class Button;
}
}  // namespace engine
class DrelkoScene;

// A panel opened over a menu scene: the scene darkens behind it, touches stop at it, and its close
// button or the Back key closes it, where Back would otherwise leave the scene.
class MenuPanel : public engine::Layer {
public:
    using TouchEventType = engine::ui::Widget::TouchEventType;

    static constexpr int kZ = 5;  // over the scene's content, under the credits it may open
    static constexpr std::uint8_t kVeilOpacity = 150;
    static constexpr float kOpenSeconds = 0.15f;

    bool init() override;
    // Puts the panel over the scene; false (and nothing opened) without a scene.
    bool openOver(DrelkoScene* scene);
    // Closes at once; the panel leaves the scene on the next frame.
    void close();
    bool isClosed() const { return closed_; }

    // Its layout's root, found by name in tests and by its owner.
    engine::Node* getRoot() const { return root_; }
    engine::ui::Button* getCloseButton() const { return closeButton_; }

    // The panel open on a scene, if any.
    static MenuPanel* openOn(DrelkoScene* scene);

    friend class engine::EventListenerTouchOneByOne;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch*, engine::Event*) {}
    void onTouchEnded(engine::Touch*, engine::Event*) {}
    void onTouchCancelled(engine::Touch*, engine::Event*) {}
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

protected:
    // Loads the panel's layout (its editor name, "SettingsPanel.csb") and wires "close_button".
    bool loadLayout(const std::string& file);
    DrelkoScene* scene() const;

private:
    engine::Node* root_ = nullptr;
    engine::ui::Button* closeButton_ = nullptr;
    bool closed_ = false;
};
