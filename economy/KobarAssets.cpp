/*
 * Turns the header's constant rows into store objects and keeps them in the three lists the
 * getters return.
 */
#include "economy/KobarAssets.h"

#include <string>
#include <vector>

KobarAssets* KobarAssets::create() {
    return engine::createRef<KobarAssets>();
}

bool KobarAssets::init() {
    // Each loop appends, so running init twice on one object would list every entry twice.
    for (const CurrencyRow& c : kCurrencies)
        currencies_.pushBack(store::VirtualCurrency::create(c.name, c.description, c.itemId));
    for (const GoodRow& g : kGoods)
        goods_.pushBack(store::SingleUseGood::create(g.name, g.description, g.itemId,
                                                     store::Price::create(g.currencyItemId, g.price)));
    std::vector<std::string> ids(std::begin(kCategoryItemIds), std::end(kCategoryItemIds));
    categories_.pushBack(store::Category::create(kCategoryName, std::move(ids)));
    return true;
}
