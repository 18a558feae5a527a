/*
 * Fills a good with its texts, item id and price exactly as given; a null price or an empty id is
 * dealt with when StoreService reads the catalogue.
 */
#include "services/store/SingleUseGood.h"

namespace store {

SingleUseGood* SingleUseGood::create(const std::string& name, const std::string& description,
                                     const std::string& itemId, Price* price) {
    return engine::createRef<SingleUseGood>(name, description, itemId, price);
}

bool SingleUseGood::init(const std::string& name, const std::string& description, const std::string& itemId,
                         Price* price) {
    name_ = name;
    description_ = description;
    itemId_ = itemId;
    price_ = price;
    return true;
}

}  // namespace store
