/*
 * Supplies the fixed catalogue that the store tests load into the service. init() fills three
 * lists and the getters hand them out by reference. Both test programs have its ids and prices
 * written into their expected numbers, so a change here has to be made there too.
 */
#pragma once

#include "engine/base/Vector.h"
#include "services/store/StoreCatalogue.h"

// A small catalogue of the store's own: two currencies and a few goods, one of them unbuyable.
class TestCatalogue : public store::StoreCatalogue {
public:
    static TestCatalogue* create() { return engine::createRef<TestCatalogue>(); }

    bool init() {
        currencies_.pushBack(store::VirtualCurrency::create("Coins", "coins", "coins"));
        // The tests address this currency by its last argument, "gold"; for coins the last two are
        // alike.
        currencies_.pushBack(store::VirtualCurrency::create("Gems", "gems", "gold"));
        goods_.pushBack(
            store::SingleUseGood::create("Sword", "", "sword", store::Price::create("coins", 100)));
        // With the sword at 100, the crash test counts each shield as 37 coins spent when it adds
        // up the coins.
        goods_.pushBack(
            store::SingleUseGood::create("Shield", "", "shield", store::Price::create("coins", 37)));
        goods_.pushBack(store::SingleUseGood::create("Charm", "", "charm", store::Price::create("gold", 10)));
        // No currency "diamonds" is listed above, so buying this good is refused, though its
        // balance can be read.
        goods_.pushBack(
            store::SingleUseGood::create("Orphan", "", "orphan", store::Price::create("diamonds", 1)));
        // The crash test books every coin it gives on "minted" and every coin it takes on "burnt".
        goods_.pushBack(
            store::SingleUseGood::create("Minted", "", "minted", store::Price::create("gold", 1)));
        // These two serve as counters and are only given, never bought: a purchase would spend
        // gold that the crash test expects to find in charms.
        goods_.pushBack(store::SingleUseGood::create("Burnt", "", "burnt", store::Price::create("gold", 1)));
        // "Gun" and "Helmet" match no good; a test asks for "Gun" to show that being named here
        // does not make an item.
        categories_.pushBack(store::Category::create("Things", {"sword", "Gun", "Helmet"}));
        return true;
    }

    int getVersion() const override { return 1; }
    const engine::Vector<store::VirtualCurrency>& getCurrencies() const override { return currencies_; }
    const engine::Vector<store::SingleUseGood>& getGoods() const override { return goods_; }
    const engine::Vector<store::Category>& getCategories() const override { return categories_; }

private:
    // The getters return references to these, valid only while the catalogue lives.
    engine::Vector<store::VirtualCurrency> currencies_;
    engine::Vector<store::SingleUseGood> goods_;
    engine::Vector<store::Category> categories_;
};
