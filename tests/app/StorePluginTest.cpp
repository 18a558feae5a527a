/*
 * Runs the store plugin's start-up once on a fresh harness, then checks what it left behind: a
 * filled catalogue, a store that sells, one social profile initialization and the campaign's
 * worlds.
 */
#include <gtest/gtest.h>

#include "app/StorePlugin.h"
#include "economy/Currency.h"
#include "economy/StoreEngine.h"
#include "engine/platform/SocialProfile.h"
#include "engine/testing/Harness.h"
#include "services/levels/LevelService.h"
#include "services/store/StoreService.h"
#include "support/GameHarness.h"

TEST(StorePlugin, BringsUpTheStoreTheSocialProfileAndTheCampaign) {
    GameHarness h;
    engine::DesktopSocialProfile social;
    engine::SocialProfile::setInstance(&social);
    initializeStorePlugin(h.game());
    // The profile is a local of this test, so the shared pointer is cleared before the first
    // ASSERT that could return early and leave it dangling.
    engine::SocialProfile::setInstance(nullptr);

    store::StoreService& service = h.game().storeService();
    ASSERT_TRUE(service.isInitialized());
    EXPECT_EQ(service.getCatalogue()->getGoods().size(), 37u);
    h.game().store().giveItem(currency::kGold, 50);
    EXPECT_TRUE(h.game().store().buyItem("wall2"));

    ASSERT_EQ(social.initializeCalls().size(), 1u);
    EXPECT_TRUE(social.initializeCalls()[0].empty());

    levels::World* root = h.game().levelService().worldById("main_world");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->innerWorldCount(), 4);
    // Checked last, so it covers the purchase as well as the start-up.
    EXPECT_FALSE(h.log().containsSubstring("store:"));
}
