/*
 * Brings the store plugin up against a desktop social profile, then checks the goods catalogue, a
 * purchase, the single profile initialization and the campaign's worlds.
 */
#include <gtest/gtest.h>

#include "app/StorePlugin.h"
#include "economy/Currency.h"
#include "economy/StoreEngine.h"
#include "engine/platform/SocialProfile.h"
#include "engine/testing/Harness.h"
#include "services/levels/LevelService.h"
#include "services/store/StoreService.h"

TEST(StorePlugin, BringsUpTheStoreTheSocialProfileAndTheCampaign) {
    engine::Harness h;
    engine::DesktopSocialProfile social;
    engine::SocialProfile::setInstance(&social);
    initializeStorePlugin();
    // The profile is a local of this test, so the global pointer is cleared before the object goes
    // away. The calls it recorded stay readable below through the local itself.
    engine::SocialProfile::setInstance(nullptr);

    store::StoreService& service = store::StoreService::getInstance();
    ASSERT_TRUE(service.isInitialized());
    EXPECT_EQ(service.getCatalogue()->getGoods().size(), 37u);
    StoreEngine::getInstance()->giveItem(currency::kGold, 50);
    EXPECT_TRUE(StoreEngine::getInstance()->buyItem("wall2"));

    ASSERT_EQ(social.initializeCalls().size(), 1u);
    EXPECT_TRUE(social.initializeCalls()[0].empty());

    levels::World* root = levels::LevelService::getInstance().worldById("main_world");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->innerWorldCount(), 4);
    EXPECT_FALSE(h.log().containsSubstring("store:"));
}
