/*
 * Checks the game's upgrades through its public calls: an index per item key that climbs from 10
 * to 80 in steps of 10, the equipped weapon, and the lookup from a power-up type number to its
 * key. Each test builds its own GameHarness, so it starts from a fresh save and no upgrade carries
 * over.
 */
#include <gtest/gtest.h>

#include "economy/GameManager.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "support/GameHarness.h"

using GameManager::Entities;

namespace {
constexpr const char* kKeys[] = {"arrow", "spear", "sling", "fireball", "ice", "sango", "lightning", "wall"};
}

TEST(UpgradeIndex, AFreshInstallReadsTenEverywhereAndTheArrowEquipped) {
    GameHarness h;
    for (const char* key : kKeys) EXPECT_EQ(h.game().upgrades().getUpgradeIndex(key), 10) << key;
    EXPECT_EQ(h.game().upgrades().getPresentWeapon(), "arrow");
}

TEST(UpgradeIndex, RisesByTenAndStopsAtEighty) {
    GameHarness h;
    // Seven steps from 10 land exactly on 80; the eighth call below must change nothing.
    for (int i = 0; i < 7; ++i) h.game().upgrades().upgrade("arrow");
    EXPECT_EQ(h.game().upgrades().getUpgradeIndex("arrow"), 80);
    h.game().upgrades().upgrade("arrow");
    EXPECT_EQ(h.game().upgrades().getUpgradeIndex("arrow"), 80);
    EXPECT_EQ(h.game().upgrades().getUpgradeIndex("spear"), 10);
}

// Off the ladder reads as the nearest rung (halfway down), so the armoury always has a good to sell.
TEST(UpgradeIndex, AStoredValueOffTheLadderReadsAsTheNearestRung) {
    GameHarness h;
    auto& settings = h.game().settings();
    struct Case {
        int stored;
        int reads;
        int afterUpgrade;
    };
    for (Case c : {Case{75, 70, 80}, Case{79, 80, 80}, Case{25, 20, 30}, Case{26, 30, 40}, Case{120, 80, 80},
                   Case{0, 10, 20}, Case{-30, 10, 20}}) {
        // Each pass overwrites what the last upgrade left under this key. The upgrade counts from
        // the rung read, not the number stored: 75 reads as 70 and goes to 80, not 85.
        settings.setIntegerForKey("wall", c.stored);
        EXPECT_EQ(h.game().upgrades().getUpgradeIndex("wall"), c.reads) << c.stored;
        h.game().upgrades().upgrade("wall");
        EXPECT_EQ(h.game().upgrades().getUpgradeIndex("wall"), c.afterUpgrade) << c.stored;
    }
}

TEST(UpgradeIndex, SurvivesARelaunch) {
    GameHarness h;
    h.game().upgrades().upgrade("sango");
    h.game().upgrades().upgrade("sango");
    h.game().upgrades().setPresentWeapon("spear");
    // Two upgrades from 10 give 30, which must now come back from the reopened database.
    h.reopenDatabase();
    EXPECT_EQ(h.game().upgrades().getUpgradeIndex("sango"), 30);
    EXPECT_EQ(h.game().upgrades().getPresentWeapon(), "spear");
}

TEST(PowerUpString, NamesTheIndexKeyOfEachTypeAndIceForAnythingElse) {
    GameHarness h;
    struct Case {
        int type;
        const char* key;
    };
    // 4 is the first number past the known types, so it guards the upper edge of the lookup.
    for (Case c : {Case{0, "ice"}, Case{1, "fireball"}, Case{2, "lightning"}, Case{3, "sango"},
                   Case{4, "ice"}, Case{-1, "ice"}, Case{1000, "ice"}})
        EXPECT_EQ(h.game().upgrades().getPowerUpString(c.type), c.key) << c.type;
}
