#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace store {

// A named group of item ids, for shop screens. The ids need not name catalogue items.
class Category : public engine::Ref {
public:
    static Category* create(const std::string& name, std::vector<std::string> itemIds);

    const std::string& getName() const { return name_; }
    const std::vector<std::string>& getItemIds() const { return itemIds_; }

private:
    template <class T, class... Args>
    friend T* engine::createRef(Args&&...);
    Category() = default;
    bool init(const std::string& name, std::vector<std::string> itemIds);

    std::string name_;
    std::vector<std::string> itemIds_;
};

}  // namespace store
