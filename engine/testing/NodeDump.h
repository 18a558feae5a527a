#pragma once

#include <string>

namespace engine {

class Node;

// A node's type without namespaces ("Sprite", "DefenderMain").
std::string typeNameOf(const Node& node);
// The scene stack (bottom first) and the running scene's tree, as one JSON line. `game` is an
// optional JSON object text added as "game".
std::string dumpDirector(const std::string& game = {});
// The first node of that name under `root` that is visible all the way up, depth first.
Node* findVisibleNode(Node* root, const std::string& name);

}  // namespace engine
