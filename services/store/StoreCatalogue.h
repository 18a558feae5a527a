#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "services/store/Category.h"
#include "services/store/SingleUseGood.h"
#include "services/store/VirtualCurrency.h"

namespace store {

// What a game hands the store at start-up: its currencies, goods and categories. The store reads
// the lists once, in StoreService::initialize.
class StoreCatalogue : public engine::Ref {
public:
    virtual int getVersion() const = 0;
    virtual const engine::Vector<VirtualCurrency>& getCurrencies() const = 0;
    virtual const engine::Vector<SingleUseGood>& getGoods() const = 0;
    virtual const engine::Vector<Category>& getCategories() const = 0;

protected:
    StoreCatalogue() = default;
};

}  // namespace store
