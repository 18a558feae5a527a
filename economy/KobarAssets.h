#pragma once

#include "economy/Currency.h"
#include "economy/UpgradeLadder.h"
#include "engine/base/Vector.h"
#include "services/store/StoreCatalogue.h"

// The game's store catalogue: the two currencies battles pay out (economy/Currency.h) and one
// single-use good for every level of every upgradable thing, at the ladder's prices.
class KobarAssets : public store::StoreCatalogue {
public:
    static KobarAssets* create(const UpgradeLadder& ladder);
    bool init(const UpgradeLadder& ladder);

    // A constant: adding a row or changing a price below does not alter it unless it is edited
    // too.
    int getVersion() const override { return 0; }
    // The getters return references into this object, so a caller must not use them after the
    // catalogue is gone.
    const engine::Vector<store::VirtualCurrency>& getCurrencies() const override { return currencies_; }
    const engine::Vector<store::SingleUseGood>& getGoods() const override { return goods_; }
    const engine::Vector<store::Category>& getCategories() const override { return categories_; }

    struct CurrencyRow {
        const char* itemId;
        const char* name;
        const char* description;
    };
    static constexpr CurrencyRow kCurrencies[] = {
        {currency::kCoins, "Coins", "Use coins to buy power ups"},
        {currency::kGold, "Gems", "Use gems to unlock new levels"},
    };

    // Nothing in the game reads categories; the ids name no items, which the store accepts.
    static constexpr const char* kCategoryName = "Power Ups";
    static constexpr const char* kCategoryItemIds[] = {"Gun", "Grenade", "Helmet", "Speed"};

private:
    engine::Vector<store::VirtualCurrency> currencies_;
    engine::Vector<store::SingleUseGood> goods_;
    engine::Vector<store::Category> categories_;
};
