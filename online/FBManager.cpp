#include "online/FBManager.h"

#include "engine/platform/JniHelper.h"

FBManager* FBManager::getInstance() {
    static FBManager* instance = new FBManager();
    return instance;
}

FBManager::~FBManager() = default;

void FBManager::like() { engine::JniHelper::callStaticVoidMethod(kActivityClass, kLikeMethod, kLikeSignature); }
