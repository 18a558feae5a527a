/*
 * Sizes a node to the visible screen and passes key events to its virtual handlers through a
 * single listener. The listener is created on the first enable, and its pointer doubles as the
 * enabled flag, so repeating a call changes nothing.
 */
#include "engine/scene/Layer.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Director.h"

namespace engine {

Layer::~Layer() {
    if (keyboardListener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(keyboardListener_);
        keyboardListener_->release();
    }
}

bool Layer::init() {
    setAnchorPoint({0, 0});
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

void Layer::setKeyboardEnabled(bool enabled) {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        if (keyboardListener_) {
            dispatcher->removeEventListener(keyboardListener_);
            keyboardListener_->release();
            keyboardListener_ = nullptr;
        }
        return;
    }
    if (keyboardListener_) return;
    keyboardListener_ = EventListenerKeyboard::create();
    // This extra reference keeps the pointer usable for the disable branch and the destructor; the
    // release() in each of them pairs with it.
    keyboardListener_->retain();
    keyboardListener_->onKeyPressed = [this](EventKeyboard::KeyCode c, Event* e) { onKeyPressed(c, e); };
    keyboardListener_->onKeyReleased = [this](EventKeyboard::KeyCode c, Event* e) { onKeyReleased(c, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(keyboardListener_, this);
}

}  // namespace engine
