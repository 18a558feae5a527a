/*
 * Holds the shop's price list as constant tables and serves it through the store's catalogue
 * interface. init turns the rows into store objects, and the getters hand out those finished
 * lists, which stay empty until it has run. A good refers to its currency by item id, and both ids
 * used for prices appear in the currency table. Selling something new takes only another row,
 * because the code that builds the lists walks the whole table.
 */
#pragma once

#include "economy/Currency.h"
#include "engine/base/Vector.h"
#include "services/store/StoreCatalogue.h"

// The game's store catalogue: the two currencies battles pay out (economy/Currency.h) and one
// single-use good for every upgrade level the armoury sells.
class KobarAssets : public store::StoreCatalogue {
public:
    static KobarAssets* create();
    bool init();

    // A constant: adding a row or changing a price below does not alter it unless it is edited
    // too.
    int getVersion() const override { return 0; }
    // The getters return references into this object, so a caller must not use them after the
    // catalogue is gone.
    const engine::Vector<store::VirtualCurrency>& getCurrencies() const override { return currencies_; }
    const engine::Vector<store::SingleUseGood>& getGoods() const override { return goods_; }
    const engine::Vector<store::Category>& getCategories() const override { return categories_; }

    // Rows are filled by position and all three fields have the same type, so swapped values would
    // still compile.
    struct CurrencyRow {
        const char* itemId;
        const char* name;
        const char* description;
    };
    // Every level is a good of its own. Nothing in a row says that Sling_2 needs Sling_1 first.
    struct GoodRow {
        // The id can differ from the name: the first wall upgrade has id wall1 and name wall_1.
        // Code that builds ids from a family and a level has to allow for that.
        const char* itemId;
        const char* name;
        const char* description;
        // The currency's item id, not its display name: the currency behind kGold is named Gems.
        const char* currencyItemId;
        // The price of this level alone. All five slings together cost 100 + 200 + 300 + 400 + 500
        // = 1500 coins.
        int price;
    };

    static constexpr CurrencyRow kCurrencies[] = {
        {currency::kCoins, "Coins", "Use coins to buy power ups"},
        {currency::kGold, "Gems", "Use gems to unlock new levels"},
    };

    // Family after family; level 1 of each is what every player starts with and is never sold.
    static constexpr GoodRow kGoods[] = {
        {"Sling_1", "Sling_1", "First Sling Upgrade", currency::kCoins, 100},
        {"Sling_2", "Sling_2", "Second Sling Upgrade", currency::kCoins, 200},
        {"Sling_3", "Sling_3", "Third Sling Upgrade", currency::kCoins, 300},
        {"Sling_4", "Sling_4", "Fourth Sling Upgrade", currency::kCoins, 400},
        {"Sling_5", "Sling_5", "Fifth sling Upgrade", currency::kCoins, 500},
        {"Spear_1", "Spear_1", "First Spear Upgrade", currency::kCoins, 100},
        {"Spear_2", "Spear_2", "Second Spear Upgrade", currency::kCoins, 200},
        {"Spear_3", "Spear_3", "Third Spear Upgrade", currency::kCoins, 300},
        {"Spear_4", "Spear_4", "Fourth Spear Upgrade", currency::kCoins, 400},
        {"Spear_5", "Spear_5", "Fifth Spear Upgrade", currency::kCoins, 500},
        {"Arrow_1", "Arrow_1", "First arrow Upgrade", currency::kCoins, 2000},
        {"Arrow_2", "Arrow_2", "Second arrow Upgrade", currency::kCoins, 4000},
        {"Arrow_3", "Arrow_3", "Third Arrow Upgrade", currency::kCoins, 8000},
        {"Arrow_4", "Arrow_4", "Fourth Arrow Upgrade", currency::kCoins, 10000},
        {"Arrow_5", "Arrow_5", "Fifth Arrow Upgrade", currency::kCoins, 12000},
        {"Arrow_6", "Arrow_6", "Sixth Arrow Upgrade", currency::kCoins, 15000},
        {"Arrow_7", "Arrow_7", "Seventh Arrow Upgrade", currency::kCoins, 20000},
        {"fireball_1", "fireball_1", "First Fireball Upgrade", currency::kGold, 10},
        {"fireball_2", "fireball_2", "Second Fireball Upgrade", currency::kGold, 15},
        {"fireball_3", "fireball_3", "Third Fireball Upgrade", currency::kGold, 20},
        {"fireball_4", "fireball_4", "Fourth Fireball Upgrade", currency::kGold, 25},
        {"fireball_5", "fireball_5", "Fifth Fireball Upgrade", currency::kGold, 40},
        {"ice_1", "ice_1", "First ice Upgrade", currency::kGold, 10},
        {"ice_2", "ice_2", "Second ice Upgrade", currency::kGold, 15},
        {"ice_3", "ice_3", "Third ice Upgrade", currency::kGold, 20},
        {"ice_4", "ice_4", "Fourth ice Upgrade", currency::kGold, 25},
        {"ice_5", "ice_5", "Fifth ice Upgrade", currency::kGold, 40},
        {"idol_1", "idol_1", "First idol Upgrade", currency::kGold, 10},
        {"idol_2", "idol_2", "Second idol Upgrade", currency::kGold, 15},
        {"idol_3", "idol_3", "Third idol Upgrade", currency::kGold, 20},
        {"idol_4", "idol_4", "Fourth idol Upgrade", currency::kGold, 25},
        {"idol_5", "idol_5", "Fifth idol Upgrade", currency::kGold, 40},
        // The wall's ids have no underscore, its names do.
        {"wall1", "wall_1", "First wall Upgrade", currency::kGold, 50},
        {"wall2", "wall_2", "Second wall Upgrade", currency::kGold, 50},
        {"wall3", "wall_3", "Third wall Upgrade", currency::kGold, 100},
        {"wall4", "wall_4", "Fourth wall Upgrade", currency::kGold, 150},
        {"wall5", "wall_5", "Fifth wall Upgrade", currency::kGold, 200},
    };

    // Nothing in the game reads categories; the ids name no items, which the store accepts.
    static constexpr const char* kCategoryName = "Power Ups";
    static constexpr const char* kCategoryItemIds[] = {"Gun", "Grenade", "Helmet", "Speed"};

private:
    engine::Vector<store::VirtualCurrency> currencies_;
    engine::Vector<store::SingleUseGood> goods_;
    engine::Vector<store::Category> categories_;
};
