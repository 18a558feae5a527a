/*
 * getInstance() logs, runs the empty initialiser and returns null; the destructor unregisters a
 * group from the Java bridge.
 */
#include "online/PlayGameService.h"

#include "engine/base/Log.h"
#include "engine/platform/JavaBridge.h"

PlayGameService* PlayGameService::getInstance() {
    engine::log("%s", "Init PlayGameService");
    initPlayGameService();
    return nullptr;
}

PlayGameService::~PlayGameService() {
    engine::JavaBridge::getInstance()->removeGroup(kSelectorGroup);
}
