#pragma once

namespace engine {

class ActionManager;
class NodeListeners;
class Scheduler;

// What every node reaches while it lives: the schedules, the running actions and the listeners bound
// to nodes. The director steps the first two each frame and registers its event dispatcher as the
// third; they sit here, under the node, so that the node needs nothing of the layers built on it.
class NodeServices {
public:
    // Made on first use; live for the process, as the director does.
    static Scheduler* scheduler();
    static ActionManager* actionManager();
    // Null until an event dispatcher is registered: no listener can be bound to a node before.
    static NodeListeners* listeners();
    static void setListeners(NodeListeners* listeners);
    // A fresh scheduler, every schedule gone (the director's reset, between tests).
    static void resetScheduler();
};

}  // namespace engine
