/*
 * Fills a currency with its texts and item id as given; init checks nothing and always succeeds,
 * so an empty id is noticed only when StoreService reads the catalogue.
 */
#include "services/store/VirtualCurrency.h"

namespace store {

VirtualCurrency* VirtualCurrency::create(const std::string& name, const std::string& description,
                                         const std::string& itemId) {
    return engine::createRef<VirtualCurrency>(name, description, itemId);
}

bool VirtualCurrency::init(const std::string& name, const std::string& description,
                           const std::string& itemId) {
    name_ = name;
    description_ = description;
    itemId_ = itemId;
    return true;
}

}  // namespace store
