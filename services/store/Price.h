#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace store {

// What a good costs: a whole amount of one currency, named by its item id.
class Price : public engine::Ref {
public:
    static Price* create(const std::string& currencyItemId, int amount);

    const std::string& getCurrencyItemId() const { return currencyItemId_; }
    int getAmount() const { return amount_; }

private:
    template <class T, class... Args>
    friend T* engine::createRef(Args&&...);
    Price() = default;
    bool init(const std::string& currencyItemId, int amount);

    std::string currencyItemId_;
    int amount_ = 0;
};

}  // namespace store
