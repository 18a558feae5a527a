/*
 * Searches a node tree by name, testing the root itself before anything below it. The widget
 * search passes over nodes that carry the name but are not widgets, while the node search takes
 * the first match of whatever type.
 */
#include "engine/ui/Helper.h"

namespace engine::ui {
namespace {

// The same order as Node::findDescendantByName: a node's children, then their subtrees.
Widget* widgetBelow(const Node* node, const std::string& name) {
    // All direct children are tested before any subtree, so a child wins over a deeper match under
    // an earlier sibling.
    for (Node* child : node->getChildren())
        if (auto* w = dynamic_cast<Widget*>(child); w && child->getName() == name) return w;
    for (Node* child : node->getChildren())
        if (Widget* w = widgetBelow(child, name)) return w;
    return nullptr;
}

}  // namespace

Widget* Helper::seekWidgetByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (auto* w = dynamic_cast<Widget*>(root); w && root->getName() == name) return w;
    return widgetBelow(root, name);
}

Node* Helper::seekNodeByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    return root->findDescendantByName(name);
}

}  // namespace engine::ui
