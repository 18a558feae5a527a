#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/event/EventKeyboard.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Sprite;
class Touch;
namespace ui {
class Button;
}
}  // namespace engine
class Game;

// The base layer of every menu scene. Before a scene adds its own content (at z-order 0) it
// builds: a dim overlay, a notification panel that slides up and away again, the scrolling
// credits, the home button back to the main menu, and the Back key. Scenes that must keep touches
// from whatever lies behind them install the modal touch blocker.
class DrelkoScene : public engine::Layer {
public:
    using TouchEventType = engine::ui::Widget::TouchEventType;

    static engine::Scene* createScene(Game& game);
    ENGINE_CREATE_FUNC_WITH(DrelkoScene, Game)
    // One made with init(groupName).
    static DrelkoScene* create(Game& game, const std::string& groupName);
    explicit DrelkoScene(Game& game) : game_(game) {}
    ~DrelkoScene() override;
    // The game the scene shows.
    Game& game() const { return game_; }

    bool init() override;
    // As init(), and registers the scene's Java-bridge callbacks under `groupName`.
    bool init(const std::string& groupName);

    void registerDevice(engine::Node* node, const engine::BridgeParams* params);
    void getPlayGameUserInfo(engine::Node* node, const engine::BridgeParams* params);

    // How a notification looks: a notice in red, or a confirmation (something went through) in
    // green with a tick, so the two are told apart at a glance.
    // A refusal (something could not be done) is a notice, with a cross for a player who asked for
    // cues beyond colour.
    enum class NotificationLook { Notice, Confirmation, Refusal };
    // Slides the notification panel up with the text for about six seconds.
    void showNotification(const std::string& text, NotificationLook look = NotificationLook::Notice);
    // The text with line breaks where it would run past the notification panel.
    std::string fitNotification(const std::string& text);
    void showCredits();
    void exitCredits(engine::Ref* sender, TouchEventType type);
    void gotoRoot(engine::Ref* sender, TouchEventType type);
    void tick(float dt);
    // Back closes the credits, or what the scene has open over it (closeTopmost), and only then
    // leaves the scene.
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    // The phone's Back: Escape or Backspace on the desktop.
    static bool isBackKey(engine::EventKeyboard::KeyCode code);
    // When the game plays itself, its player is told the scene has come in.
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The modal touch blocker's handlers: it claims every touch that reaches it and does nothing.
    friend class engine::EventListenerTouchOneByOne;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    engine::Sprite* getNotificationPanel() const { return notificationPanel_; }
    engine::Label* getNotificationText() const { return notificationText_; }
    // The tick a confirmation shows on the panel.
    engine::Sprite* getNotificationTick() const { return notificationTick_; }
    engine::Sprite* getNotificationCross() const { return notificationCross_; }
    engine::ui::Button* getCreditsOverlay() const { return creditsOverlay_; }
    engine::Label* getCreditsText() const { return creditsText_; }
    engine::ui::Button* getHomeButton() const { return homeButton_; }
    engine::Sprite* getDimOverlay() const { return dimOverlay_; }
    bool isCreditsShown() const { return creditsShown_; }
    const std::string& getBridgeGroupName() const { return groupName_; }

    static const char* const kCreditsText;
    static constexpr const char* kFont = "defenderfont.fnt";
    static constexpr int kBaseZ = 1;                 // dim overlay
    static constexpr int kNotificationZ = 2;         // notification panel
    static constexpr int kOverlayZ = 10;             // credits, home button
    static constexpr float kCreditsStep = 2;         // units a frame
    static constexpr std::uint8_t kDimOpacity = 30;  // the dim overlay at rest
    static constexpr std::uint8_t kDimPeak = 48;     // and at the height of a notification
    static constexpr engine::Color3B kConfirmationColour{27, 94, 32};
    static constexpr engine::Color3B kNoticeColour{255, 0, 0};

    // A new scene holding the layer as its only child; null when there is no layer (its init failed).
    static engine::Scene* sceneWith(engine::Layer* layer);

protected:
    using Handler = std::function<void(engine::Ref* sender, TouchEventType type)>;
    // Loads a layout by its editor name ("MenuScene.csb"); null, with the usual line, when it is missing.
    static engine::Node* loadLayout(const std::string& file);
    // The button of that name under `root` with `handler` attached; null (and a log line) if missing.
    engine::ui::Button* wireButton(engine::Node* root, const std::string& name, Handler handler);

    // Claims every touch that reaches the layer, so nothing behind it gets one.
    void installTouchBlocker();
    // Closes the popup the scene has open over its content, if any, and says whether it did: the
    // Back key closes that before it leaves the scene. None by default.
    virtual bool closeTopmost() { return false; }

    // Hides and disables the home button, for the scenes that have nowhere to go home to.
    void removeHomeButton();
    // Where the notification panel stops to be read (the middle of the screen unless the scene
    // says otherwise, so that it covers nothing the message is about).
    void setNotificationRest(engine::Vec2 at) { notificationRest_ = at; }
    // The notification panel's size, 1 as built; its text and tick keep their places on it.
    void setNotificationSize(float scale);

private:
    // Shows a notice about the save and keeps it until it has been up long enough to be read.
    void showSaveNotice(const std::string& text);
    // Puts the text on the panel and slides it up, to rest, and away.
    void slideNotification(const std::string& text, NotificationLook look);

    Game& game_;
    engine::Sprite* dimOverlay_ = nullptr;
    engine::Sprite* notificationPanel_ = nullptr;
    engine::Label* notificationText_ = nullptr;
    engine::Vec2 notificationRest_;
    engine::Sprite* notificationTick_ = nullptr;
    engine::Sprite* notificationCross_ = nullptr;
    engine::ui::Button* creditsOverlay_ = nullptr;
    engine::Label* creditsText_ = nullptr;
    engine::ui::Button* homeButton_ = nullptr;
    bool creditsShown_ = false;
    // The save notice on the panel until it has rested there to be read; a scene that leaves
    // sooner (the poster goes on to the menu by itself) hands it to the next, and a message that
    // takes the panel from it brings it back after its own time.
    std::string unreadSaveNotice_;
    // Panels hidden while the credits roll over them, shown again when the credits close.
    std::vector<engine::RefPtr<engine::Node>> underCredits_;
    std::string groupName_;
};
