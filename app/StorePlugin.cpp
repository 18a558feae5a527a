/*
 * Starts the game's services in sequence: the store's initialize without arguments, then the one
 * taking the catalogue built from the ladder, then the social profile and the levels.
 */
#include "app/StorePlugin.h"

#include "core/Game.h"
#include "economy/KobarAssets.h"
#include "engine/base/Log.h"
#include "engine/platform/SocialProfile.h"
#include "progression/KobarLevelAssets.h"
#include "services/levels/LevelService.h"
#include "services/store/StoreService.h"

void initializeStorePlugin(Game& game) {
    store::StoreService& storeService = game.storeService();
    storeService.initialize();

    store::StoreError error;
    storeService.initialize(KobarAssets::create(game.ladder()), &error);
    // A catalogue error goes to the log only; the caller gets no sign of it.
    if (error) store::StoreService::logException("initializeStorePlugin", error);

    engine::SocialProfile::getInstance()->initialize({});

    game.levelService().initialize(KobarLevelAssets::createInitialWorld());
}
