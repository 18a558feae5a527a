/*
 * Pins down how the upgrade level of each weapon or power-up is read, raised and stored, and how a
 * power-up type maps to its key. Levels run from 10 to 80 in steps of ten and live in the settings
 * store, where a missing or odd value is corrected on reading. Each test that touches stored
 * values starts with its own Harness.
 */
#include <gtest/gtest.h>

#include "economy/GameManager.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"

using GameManager::Entities;

namespace {
constexpr const char* kKeys[] = {"arrow", "spear", "sling", "fireball", "ice", "sango", "lightning", "wall"};
}

TEST(UpgradeIndex, AFreshInstallReadsTenEverywhereAndTheArrowEquipped) {
    engine::Harness h;
    for (const char* key : kKeys) EXPECT_EQ(Entities::getInstance()->getUpgradeIndex(key), 10) << key;
    EXPECT_EQ(Entities::getInstance()->getPresentWeapon(), "arrow");
}

TEST(UpgradeIndex, RisesByTenAndStopsAtEighty) {
    engine::Harness h;
    // Seven upgrades from 10 make 80. The next one must leave it there.
    for (int i = 0; i < 7; ++i) Entities::upgrade("arrow");
    EXPECT_EQ(Entities::getInstance()->getUpgradeIndex("arrow"), 80);
    Entities::upgrade("arrow");
    EXPECT_EQ(Entities::getInstance()->getUpgradeIndex("arrow"), 80);
    EXPECT_EQ(Entities::getInstance()->getUpgradeIndex("spear"), 10);
}

// Off the ladder reads as the nearest rung (halfway down), so the armoury always has a good to sell.
TEST(UpgradeIndex, AStoredValueOffTheLadderReadsAsTheNearestRung) {
    engine::Harness h;
    auto& settings = engine::SettingsStore::getInstance();
    struct Case {
        int stored;
        int reads;
        int afterUpgrade;
    };
    // An upgrade starts from the corrected reading, not from the stored number: 75 reads as 70 and
    // becomes 80, while 79 already reads as 80 and stays. Values beyond either end are pulled to
    // that end, so 120 reads as 80 and -30 as 10.
    for (Case c : {Case{75, 70, 80}, Case{79, 80, 80}, Case{25, 20, 30}, Case{26, 30, 40}, Case{120, 80, 80},
                   Case{0, 10, 20}, Case{-30, 10, 20}}) {
        settings.setIntegerForKey("wall", c.stored);
        EXPECT_EQ(Entities::getInstance()->getUpgradeIndex("wall"), c.reads) << c.stored;
        Entities::upgrade("wall");
        EXPECT_EQ(Entities::getInstance()->getUpgradeIndex("wall"), c.afterUpgrade) << c.stored;
    }
}

TEST(UpgradeIndex, SurvivesARelaunch) {
    engine::Harness h;
    Entities::upgrade("sango");
    Entities::upgrade("sango");
    Entities::getInstance()->setPresentWeapon("spear");
    // Reading through a reopened database shows that the values were stored, not just held in
    // memory.
    h.reopenDatabase();
    EXPECT_EQ(Entities::getInstance()->getUpgradeIndex("sango"), 30);
    EXPECT_EQ(Entities::getInstance()->getPresentWeapon(), "spear");
}

TEST(PowerUpString, NamesTheIndexKeyOfEachTypeAndIceForAnythingElse) {
    struct Case {
        int type;
        const char* key;
    };
    for (Case c : {Case{0, "ice"}, Case{1, "fireball"}, Case{2, "lightning"}, Case{3, "sango"},
                   Case{4, "ice"}, Case{-1, "ice"}, Case{1000, "ice"}})
        EXPECT_EQ(Entities::getInstance()->getPowerUpString(c.type), c.key) << c.type;
}
