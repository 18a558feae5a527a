#pragma once

namespace engine {

class Node;

// The input listeners bound to nodes, as a node sees them: it takes them down when it goes and
// pauses them with itself. The event dispatcher, which sits above the node, is the one there is.
class NodeListeners {
public:
    virtual ~NodeListeners() = default;
    virtual void removeEventListenersForTarget(Node* node, bool recursive = false) = 0;
    virtual void pauseEventListenersForTarget(Node* node, bool recursive = false) = 0;
    virtual void resumeEventListenersForTarget(Node* node, bool recursive = false) = 0;
};

}  // namespace engine
