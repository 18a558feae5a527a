/*
 * Checks how an armoury index leads to the level owned, the item sold next and its price. An index
 * is ten times a level, and the good found there is the following level: index 10 sells Arrow_2.
 * The lookups of things and goods are static, while prices belong to a ladder instance, so a
 * ladder with other prices still sells the same items.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "economy/UpgradeLadder.h"
#include "support/ShippedResources.h"  // the prices are the shipped tuning's

using L = UpgradeLadder;

// What the armoury sells and shows at each index, at the ends of the ladder and off it.
TEST(UpgradeLadder, TheNextLevelIsSoldAtAnIndexAndTheLastPriceStaysAtTheTop) {
    const UpgradeLadder ladder;
    struct Case {
        L::ThingId thing;
        int index;
        const char* good;  // null: nothing sold
        std::optional<int> shown;
    } cases[] = {
        {L::kArrow, 10, "Arrow_2", 4000},       {L::kArrow, 60, "Arrow_7", 20000},
        {L::kArrow, 70, nullptr, 20000},        {L::kArrow, 80, nullptr, std::nullopt},
        {L::kSpear, 40, "Spear_5", 500},        {L::kSpear, 50, nullptr, 500},
        {L::kSpear, 60, nullptr, std::nullopt}, {L::kWall, 10, "wall2", 50},
        {L::kWall, 20, "wall3", 100},           {L::kLightning, 10, nullptr, std::nullopt},
        {L::kArrow, 15, nullptr, std::nullopt},  // between two rungs
        {L::kArrow, 0, nullptr, std::nullopt},  {L::kArrow, 90, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(L::thing(c.thing).name) + " at " + std::to_string(c.index));
        const L::Good* good = L::goodAt(c.thing, c.index);
        // Both sides become strings, so the text is compared rather than pointers, and null stands
        // for nothing sold.
        EXPECT_EQ(good ? std::string(good->itemId) : "", c.good ? c.good : "");
        EXPECT_EQ(ladder.shownPriceAt(c.thing, c.index), c.shown);
        // A price to pay exists exactly where a good is sold; the shown price outlives it by one
        // rung, as at arrow index 70.
        EXPECT_EQ(ladder.priceAt(c.thing, c.index).has_value(), c.good != nullptr);
    }
}

TEST(UpgradeLadder, OtherPricesChangeWhatEachLevelCostsAndNothingElse) {
    L::Prices prices = L::pricesOf(Tuning::current());
    // Entry 1 is the price of level 2, which is what index 10 sells.
    prices[L::kArrow][1] = 2000;
    const UpgradeLadder cheaper(prices);
    EXPECT_EQ(cheaper.priceAt(L::kArrow, 10), 2000);
    EXPECT_EQ(cheaper.priceAt(L::kArrow, 20), 8000);
    EXPECT_EQ(std::string(L::goodAt(L::kArrow, 10)->itemId), "Arrow_2");
    // Levels count from 1, and a level outside the arrow's 1 to 7 costs 0 rather than failing.
    EXPECT_EQ(cheaper.price(L::kArrow, 0), 0);
    EXPECT_EQ(cheaper.price(L::kArrow, 8), 0) << "the arrow has seven levels";
}

TEST(UpgradeLadder, EachThingIsFoundByItsKeyAndTheIdolIsKeptAsSango) {
    // Addresses are compared: the lookup must return the table's own entry, not an equal copy.
    for (const L::Thing& t : L::kThings) EXPECT_EQ(L::byKey(t.key), &t) << t.key;
    EXPECT_STREQ(L::byKey("sango")->name, "idol");
    EXPECT_EQ(L::byKey("idol"), nullptr);
    EXPECT_EQ(L::levelAt(10), 1);
    EXPECT_EQ(L::levelAt(80), 8);
    // An index that is not a whole multiple of ten has no level and gives 0.
    EXPECT_EQ(L::levelAt(75), 0);
}
