#pragma once

#include <string>

#include "engine/node/Node.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Finding the named parts of a loaded layout.
class Helper {
public:
    // The first widget of that name at or anywhere below `root` (depth first), or null.
    static Widget* seekWidgetByName(Node* root, const std::string& name);
    // The first node of that name at or anywhere below `root`, or null.
    static Node* seekNodeByName(Node* root, const std::string& name);
    // As seekNodeByName, cast to T; null when the node is missing or of another type.
    template <class T>
    static T* seekByName(Node* root, const std::string& name) {
        return dynamic_cast<T*>(seekNodeByName(root, name));
    }
};

}  // namespace engine::ui
