/*
 * Lays a panel over a DrelkoScene and keeps input from reaching the scene below. A panel is built
 * by init, filled by loadLayout and shown by openOver, which first closes one already open there.
 * Closing has two steps: closed_ and the hiding take effect at once, while removal waits in the
 * main thread queue. In between the panel is still a child of the scene, so openOn and the input
 * handlers check closed_.
 */
#include "scenes/MenuPanel.h"

#include "common/Util.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/RefPtr.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutLoader.h"
#include "scenes/DrelkoScene.h"

using namespace engine;

namespace {
constexpr const char* kPanelName = "menu_panel";
}

bool MenuPanel::init() {
    if (!Layer::init()) return false;
    setName(kPanelName);
    const Size s = Util::screenSize();
    auto* veil = LayerColor::create(Color4B{20, 10, 5, kVeilOpacity}, s.width, s.height);
    veil->setName("veil");
    // The negative order draws the veil behind the layout, which is added at the default order.
    addChild(veil, -1);
    auto* blocker = EventListenerTouchOneByOne::createFor(this, true);
    // Scene graph priority follows drawing order, so the close button, lying above the panel, is
    // offered a touch before this blocker.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker, this);
    // Without this onKeyReleased would not be called, and Back would go to the scene.
    setKeyboardEnabled(true);
    return true;
}

bool MenuPanel::loadLayout(const std::string& file) {
    root_ = ui::LayoutLoader::createNode(file);
    if (!root_) {
        log("%s", "couldnt load csb");
        return false;
    }
    addChild(root_);
    closeButton_ = ui::Helper::seekByName<ui::Button>(root_, "close_button");
    if (closeButton_)
        closeButton_->addTouchEventListener([this](Ref*, TouchEventType t) {
            if (t == TouchEventType::ENDED) close();
        });
    // Opens with a little pop, from the middle of the screen.
    const Size s = Util::screenSize();
    root_->setAnchorPoint({0.5f, 0.5f});
    root_->setPosition(s.width * 0.5f, s.height * 0.5f);
    root_->setScale(0.9f);
    root_->runAction(ScaleTo::create(kOpenSeconds, 1.0f));
    return true;
}

bool MenuPanel::openOver(DrelkoScene* scene) {
    if (!scene) return false;
    // Keeps one open panel per scene; the old one is marked closed at once, so openOn no longer
    // finds it.
    if (MenuPanel* open = openOn(scene)) open->close();
    scene->addChild(this, kZ);
    return true;
}

MenuPanel* MenuPanel::openOn(DrelkoScene* scene) {
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* panel = dynamic_cast<MenuPanel*>(child); panel && !panel->closed_) return panel;
    return nullptr;
}

DrelkoScene* MenuPanel::scene() const {
    return dynamic_cast<DrelkoScene*>(getParent());
}

void MenuPanel::close() {
    // A second call, such as a tap followed by Back, must not post a second removal.
    if (closed_) return;
    closed_ = true;
    setVisible(false);
    // Not removed here: a panel closed from its own handler is still running that handler.
    RefPtr<MenuPanel> self(this);
    MainThreadQueue::getInstance().post([self] { self->removeFromParent(); });
}

// Refusing touches once closed lets them through to the scene before the removal has run.
bool MenuPanel::onTouchBegan(Touch*, Event*) {
    return !closed_;
}

void MenuPanel::onKeyReleased(EventKeyboard::KeyCode code, Event* event) {
    if (closed_) return;
    if (code != EventKeyboard::KeyCode::KEY_BACK && code != EventKeyboard::KeyCode::KEY_BACKSPACE) return;
    event->stopPropagation();  // Back closes what is on top, not the scene under it
    DrelkoScene* s = scene();
    // The credits lie above the panel, so the first Back leaves them and the next one closes the
    // panel.
    if (s && s->isCreditsShown())
        s->exitCredits(s, TouchEventType::ENDED);
    else
        close();
}
