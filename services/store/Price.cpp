/*
 * Builds a price without checking it; StoreService treats a negative amount or an unknown currency
 * as unbuyable.
 */
#include "services/store/Price.h"

namespace store {

Price* Price::create(const std::string& currencyItemId, int amount) {
    return engine::createRef<Price>(currencyItemId, amount);
}

bool Price::init(const std::string& currencyItemId, int amount) {
    currencyItemId_ = currencyItemId;
    amount_ = amount;
    return true;
}

}  // namespace store
