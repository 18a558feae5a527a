/*
 * Forwards sign-in and sign-out to a Facebook plugin and the like to a static Java method; sign-in
 * alone has a follow-up, run inside the plugin's callback.
 */
#include "online/FBManager.h"

#include <string>

#include "engine/event/EventDispatcher.h"
#include "engine/platform/FacebookPlugin.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Director.h"
#include "online/DrelkoProfileManager.h"

FBManager::~FBManager() = default;

engine::FacebookPlugin* FBManager::plugin() const {
    return plugin_ ? plugin_ : engine::FacebookPlugin::getInstance();
}

void FBManager::login() {
    // The callback captures this, so the manager has to outlive a sign-in that is still pending.
    plugin()->login(kPermissions, [this](int resultCode, const std::string&) {
        if (resultCode != 0) return;
        if (profileManager_) profileManager_->doAfterFBLogin();
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kLoginCompleteEvent);
    });
}

void FBManager::logout() {
    plugin()->logout();
}

void FBManager::like() {
    engine::JniHelper::callStaticVoidMethod(kActivityClass, kLikeMethod, kLikeSignature);
}
