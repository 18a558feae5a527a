/*
 * Describes one item for sale with values set at creation; how many the player owns is kept by
 * StoreService under the item id, not here.
 */
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "services/store/Price.h"

namespace store {

// A good bought with a currency; each purchase adds one to its balance.
class SingleUseGood : public engine::Ref {
public:
    static SingleUseGood* create(const std::string& name, const std::string& description,
                                 const std::string& itemId, Price* price);

    const std::string& getName() const { return name_; }
    const std::string& getDescription() const { return description_; }
    // Must be unique across the catalogue's goods and currencies: StoreService drops a later item
    // with the same id.
    const std::string& getItemId() const { return itemId_; }
    // Null when the good was created without a price; StoreService then refuses to sell it.
    Price* getPrice() const { return price_.get(); }

private:
    template <class T, class... Args>
    friend T* engine::createRef(Args&&...);
    SingleUseGood() = default;
    bool init(const std::string& name, const std::string& description, const std::string& itemId,
              Price* price);

    std::string name_;
    std::string description_;
    std::string itemId_;
    engine::RefPtr<Price> price_;
};

}  // namespace store
