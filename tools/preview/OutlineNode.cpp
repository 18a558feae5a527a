/*
 * Draws a hollow rectangle as four thin quads along the inner edges of the content box, with the
 * corners moved to world space here and sent to the renderer in one call.
 */
#include "OutlineNode.h"

#include "engine/render/Renderer.h"

namespace preview {

OutlineNode* OutlineNode::create(engine::Size size, engine::Color4B color, float thickness) {
    OutlineNode* node = engine::createRef<OutlineNode>();
    if (!node) return nullptr;
    node->setContentSize(size);
    node->color_ = color;
    node->thickness_ = thickness;
    return node;
}

void OutlineNode::draw(engine::Renderer* renderer, const engine::AffineTransform& world) {
    if (!renderer) return;
    const engine::Size s = getContentSize();
    const float t = thickness_;
    // Each row is x, y, width, height. For a 100 by 50 box and thickness 1 the second row is 0,
    // 49, 100, 1, so the frame stays within the box.
    const float sides[4][4] = {{0, 0, s.width, t},
                               {0, s.height - t, s.width, t},
                               {0, 0, t, s.height},
                               {s.width - t, 0, t, s.height}};
    engine::Vertex v[16];
    for (int i = 0; i < 4; ++i) {
        const float* r = sides[i];
        const engine::Vec2 corners[4] = {
            {r[0], r[1]}, {r[0] + r[2], r[1]}, {r[0], r[1] + r[3]}, {r[0] + r[2], r[1] + r[3]}};
        for (int k = 0; k < 4; ++k) {
            const engine::Vec2 p = world.apply(corners[k]);
            // Side i fills vertices 4i to 4i + 3.
            v[i * 4 + k] = engine::Vertex{p.x, p.y, color_, 0, 0};
        }
    }
    renderer->drawQuads(nullptr, v, 4, engine::BlendMode::Normal);
}

}  // namespace preview
