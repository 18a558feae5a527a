/*
 * Describes one currency with values set at creation; the player's balance is not held here but by
 * StoreService, under the item id.
 */
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace store {

// Something the player holds a balance of and pays with ("coins", "gold").
class VirtualCurrency : public engine::Ref {
public:
    static VirtualCurrency* create(const std::string& name, const std::string& description,
                                   const std::string& itemId);

    const std::string& getName() const { return name_; }
    const std::string& getDescription() const { return description_; }
    // A Price refers to its currency by this id, and the two strings must match exactly for the
    // good to be buyable.
    const std::string& getItemId() const { return itemId_; }

private:
    template <class T, class... Args>
    friend T* engine::createRef(Args&&...);
    VirtualCurrency() = default;
    bool init(const std::string& name, const std::string& description, const std::string& itemId);

    std::string name_;
    std::string description_;
    std::string itemId_;
};

}  // namespace store
