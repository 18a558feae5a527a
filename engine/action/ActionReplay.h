#pragma once

#include "engine/node/Action.h"
#include "engine/node/Node.h"

namespace engine {

// Runs an action that its owner keeps for reuse (a pooled object's walk, say) instead of making a
// new one each time. An action still running on another node is stopped there first: one action,
// one run.
inline void replayAction(Node* target, Action* action) {
    if (!target || !action) return;
    if (Node* running = action->getTarget()) running->stopAction(action);
    target->runAction(action);
}

}  // namespace engine
