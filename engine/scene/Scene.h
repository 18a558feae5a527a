#pragma once

#include "engine/node/Node.h"

namespace engine {

// Root of a screen. Its content size is the visible size; anchor (0, 0) at the origin.
class Scene : public Node {
public:
    ENGINE_CREATE_FUNC(Scene)
    bool init() override;
    const char* getTypeName() const override { return "Scene"; }
    Scene* asScene() override { return this; }
};

}  // namespace engine
