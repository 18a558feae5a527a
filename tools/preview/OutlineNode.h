#pragma once

#include "engine/base/Color.h"
#include "engine/node/Node.h"

namespace preview {

// A thin rectangle frame around the node's content box: shows where a sheet frame's untrimmed
// area lies, trimmed transparent borders included.
class OutlineNode : public engine::Node {
public:
    static OutlineNode* create(engine::Size size, engine::Color4B color, float thickness = 1);
    const char* getTypeName() const override { return "OutlineNode"; }
    void draw(engine::Renderer* renderer, const engine::AffineTransform& world) override;

private:
    engine::Color4B color_;
    float thickness_ = 1;
};

}  // namespace preview
