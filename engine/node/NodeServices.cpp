/*
 * Holds the process-wide objects that nodes share. The scheduler and action manager are created on
 * first request and owned here; the listeners are only borrowed, so whoever registers them keeps
 * ownership.
 */
#include "engine/node/NodeServices.h"

#include "engine/node/ActionManager.h"
#include "engine/node/Scheduler.h"

namespace engine {
namespace {
// Never destroyed: nodes released late at exit still find them.
Scheduler* gScheduler = nullptr;
NodeListeners* gListeners = nullptr;
}  // namespace

Scheduler* NodeServices::scheduler() {
    if (!gScheduler) gScheduler = new Scheduler();
    return gScheduler;
}

ActionManager* NodeServices::actionManager() {
    static ActionManager* instance = new ActionManager();
    return instance;
}

NodeListeners* NodeServices::listeners() {
    return gListeners;
}

void NodeServices::setListeners(NodeListeners* listeners) {
    gListeners = listeners;
}

// A pointer from scheduler() taken before this call dangles afterwards, so fetch it again.
void NodeServices::resetScheduler() {
    delete gScheduler;
    gScheduler = new Scheduler();
}

}  // namespace engine
