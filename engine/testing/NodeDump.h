#pragma once

#include <string>

namespace engine {

class Node;
class Scene;

// A node's type without namespaces ("Sprite", "DefenderMain").
std::string typeNameOf(const Node& node);
// A scene made by createScene() is a bare Scene around the game's layer: it is named by the layer.
std::string sceneName(const Scene& scene);
// The scene stack (bottom first) and the running scene's tree, as one JSON line. `game` is an
// optional JSON object text added as "game".
std::string dumpDirector(const std::string& game = {});
// The first node of that name under `root` that is visible all the way up, depth first.
Node* findVisibleNode(Node* root, const std::string& name);

}  // namespace engine
