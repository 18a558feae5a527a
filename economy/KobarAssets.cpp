/*
 * Fills the store catalogue from two compile-time tables, the currency rows and the ladder's
 * things; only the prices come from the ladder passed in.
 */
#include "economy/KobarAssets.h"

#include <string>
#include <vector>

KobarAssets* KobarAssets::create(const UpgradeLadder& ladder) {
    return engine::createRef<KobarAssets>(ladder);
}

bool KobarAssets::init(const UpgradeLadder& ladder) {
    for (const CurrencyRow& c : kCurrencies)
        currencies_.pushBack(store::VirtualCurrency::create(c.name, c.description, c.itemId));
    for (int t = 0; t < UpgradeLadder::kThingCount; ++t) {
        const auto id = static_cast<UpgradeLadder::ThingId>(t);
        const UpgradeLadder::Thing& thing = UpgradeLadder::thing(id);
        // Levels count from 1 and goods from 0, so level 1 sits in goods[0]. A thing with 0
        // levels, such as lightning, skips the loop and adds no good.
        for (int level = 1; level <= thing.levels; ++level) {
            const UpgradeLadder::Good& g = thing.goods[static_cast<std::size_t>(level - 1)];
            goods_.pushBack(
                store::SingleUseGood::create(g.name, g.description, g.itemId,
                                             store::Price::create(thing.currency, ladder.price(id, level))));
        }
    }
    std::vector<std::string> ids(std::begin(kCategoryItemIds), std::end(kCategoryItemIds));
    categories_.pushBack(store::Category::create(kCategoryName, std::move(ids)));
    return true;
}
