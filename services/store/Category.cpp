/*
 * Builds a named group of item ids; the list is taken by value and moved into place instead of
 * copied again.
 */
#include "services/store/Category.h"

namespace store {

Category* Category::create(const std::string& name, std::vector<std::string> itemIds) {
    return engine::createRef<Category>(name, std::move(itemIds));
}

bool Category::init(const std::string& name, std::vector<std::string> itemIds) {
    name_ = name;
    itemIds_ = std::move(itemIds);
    return true;
}

}  // namespace store
