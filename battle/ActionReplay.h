#pragma once

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

// Battle objects keep their actions for the whole fight and run them again instead of making new
// ones each time. An action still running elsewhere is stopped first: one action, one run.
inline void replayAction(engine::Node* target, engine::Action* action) {
    if (!target || !action) return;
    if (engine::Node* running = action->getTarget()) running->stopAction(action);
    target->runAction(action);
}
