// Must not build: the director's folder builds on the node, so its headers are not on the node's path.
#include "engine/node/Node.h"
#include "engine/scene/Director.h"

int engineProbeAbove() {
    return engine::Director::getInstance() != nullptr;
}
