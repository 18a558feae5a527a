// Builds: the node may read the folders below it in the engine.
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"

int engineProbeBelow() {
    return engine::Node::kInvalidTag;
}
