/*
 * Checks the store catalogue built from a default UpgradeLadder: its currencies, goods and
 * category, and who keeps its goods alive. The first test pins contents and order by position, so
 * inserting, dropping or moving a good means updating the table of spots. The second follows one
 * good's reference count as the autorelease pool and then the catalogue let go of it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "economy/KobarAssets.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "support/ShippedResources.h"  // the prices are the shipped tuning's

namespace {

// One expected good at a fixed position in the list. The item id and the name are separate fields
// because they differ for the walls: id wall1, name wall_1.
struct GoodSpot {
    int index;
    const char* itemId;
    const char* name;
    const char* description;
    const char* currency;
    int price;
};

}  // namespace

TEST(KobarAssets, HoldsTwoCurrenciesThirtySevenGoodsAndOneCategory) {
    engine::RefPtr<KobarAssets> assets = KobarAssets::create(UpgradeLadder());
    ASSERT_TRUE(assets);
    EXPECT_EQ(assets->getVersion(), 0);

    const auto& currencies = assets->getCurrencies();
    // The size is asserted, not just expected, so that a short list ends the test before the
    // indexing below reads past its end.
    ASSERT_EQ(currencies.size(), 2u);
    EXPECT_EQ(currencies[0]->getItemId(), "coins");
    EXPECT_EQ(currencies[0]->getName(), "Coins");
    EXPECT_EQ(currencies[0]->getDescription(), "Use coins to buy power ups");
    EXPECT_EQ(currencies[1]->getItemId(), "gold");
    EXPECT_EQ(currencies[1]->getName(), "Gems");
    EXPECT_EQ(currencies[1]->getDescription(), "Use gems to unlock new levels");

    const auto& goods = assets->getGoods();
    // Five goods each for sling, spear, fireball, ice, idol and wall, plus seven for the arrow: 6
    // * 5 + 7 = 37. The highest index in the table is therefore 36.
    ASSERT_EQ(goods.size(), 37u);
    // Rows at the family boundaries: a row slipped or dropped anywhere moves one of these.
    const GoodSpot spots[] = {
        {0, "Sling_1", "Sling_1", "First Sling Upgrade", "coins", 100},
        {4, "Sling_5", "Sling_5", "Fifth sling Upgrade", "coins", 500},
        {5, "Spear_1", "Spear_1", "First Spear Upgrade", "coins", 100},
        {9, "Spear_5", "Spear_5", "Fifth Spear Upgrade", "coins", 500},
        {10, "Arrow_1", "Arrow_1", "First arrow Upgrade", "coins", 2000},
        {11, "Arrow_2", "Arrow_2", "Second arrow Upgrade", "coins", 4000},
        {12, "Arrow_3", "Arrow_3", "Third Arrow Upgrade", "coins", 8000},
        {16, "Arrow_7", "Arrow_7", "Seventh Arrow Upgrade", "coins", 20000},
        {17, "fireball_1", "fireball_1", "First Fireball Upgrade", "gold", 10},
        {21, "fireball_5", "fireball_5", "Fifth Fireball Upgrade", "gold", 40},
        {22, "ice_1", "ice_1", "First ice Upgrade", "gold", 10},
        {26, "ice_5", "ice_5", "Fifth ice Upgrade", "gold", 40},
        {27, "idol_1", "idol_1", "First idol Upgrade", "gold", 10},
        {31, "idol_5", "idol_5", "Fifth idol Upgrade", "gold", 40},
        {32, "wall1", "wall_1", "First wall Upgrade", "gold", 50},
        {33, "wall2", "wall_2", "Second wall Upgrade", "gold", 50},
        {34, "wall3", "wall_3", "Third wall Upgrade", "gold", 100},
        {35, "wall4", "wall_4", "Fourth wall Upgrade", "gold", 150},
        {36, "wall5", "wall_5", "Fifth wall Upgrade", "gold", 200},
    };
    for (const GoodSpot& s : spots) {
        SCOPED_TRACE(s.itemId);
        store::SingleUseGood* g = goods[static_cast<std::size_t>(s.index)];
        EXPECT_EQ(g->getItemId(), s.itemId);
        EXPECT_EQ(g->getName(), s.name);
        EXPECT_EQ(g->getDescription(), s.description);
        // A good without a price ends the whole test here, before the two lines below go through
        // the pointer.
        ASSERT_NE(g->getPrice(), nullptr);
        EXPECT_EQ(g->getPrice()->getCurrencyItemId(), s.currency);
        EXPECT_EQ(g->getPrice()->getAmount(), s.price);
    }
    // A set drops duplicates, so 37 entries left from 37 goods means that no two share an item id.
    std::set<std::string> ids;
    for (store::SingleUseGood* g : goods) ids.insert(g->getItemId());
    EXPECT_EQ(ids.size(), 37u);
    // wall_1 is a wall's name only; a lookup by item id has to use wall1.
    EXPECT_EQ(ids.count("wall_1"), 0u);

    const auto& categories = assets->getCategories();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0]->getName(), "Power Ups");
    EXPECT_EQ(categories[0]->getItemIds(), (std::vector<std::string>{"Gun", "Grenade", "Helmet", "Speed"}));
    engine::AutoreleasePool::getInstance().clear();
}

TEST(KobarAssets, TheListsLiveAsLongAsTheCatalogue) {
    engine::RefPtr<KobarAssets> assets = KobarAssets::create(UpgradeLadder());
    // The last good, index 36. This RefPtr adds a reference of its own beside the one the list
    // holds.
    engine::RefPtr<store::SingleUseGood> wall = assets->getGoods().back();
    engine::AutoreleasePool::getInstance().clear();
    // Held by the list and by us; the pool's reference is gone.
    EXPECT_EQ(wall->getReferenceCount(), 2u);
    // Letting go of the catalogue releases its list too, taking the count from 2 to 1. The pool
    // has to be emptied before this, or a reference waiting there would still be counted. The good
    // stays readable through our own reference.
    assets = nullptr;
    EXPECT_EQ(wall->getReferenceCount(), 1u);
    EXPECT_EQ(wall->getItemId(), "wall5");
}
