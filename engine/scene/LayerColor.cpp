/*
 * Draws a layer's content rectangle as one quad without a texture. The fill has no field of its
 * own: init splits it into the node's colour and opacity, so later colour, opacity and cascade
 * changes tint it as they would any node.
 */
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

namespace engine {

LayerColor* LayerColor::create(Color4B color) {
    return createRef<LayerColor>(color, -1.0f, -1.0f);
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    return createRef<LayerColor>(color, width, height);
}

bool LayerColor::init(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    // A negative size means the whole visible screen.
    Size visible = Director::getInstance()->getVisibleSize();
    setContentSize({width < 0 ? visible.width : width, height < 0 ? visible.height : height});
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& world) {
    const Size size = getContentSize();
    const std::uint8_t alpha = getDisplayedOpacity();
    if (!renderer || size.width <= 0 || size.height <= 0 || alpha == 0) return;
    const Color4B c(getDisplayedColor(), alpha);
    // The corners run bottom left, bottom right, top left, top right in node space; world then
    // places each one, so rotation and skew carry over.
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = world.apply(corners[i]);
        quad[i] = Vertex{p.x, p.y, c, 0, 0};
    }
    renderer->drawQuads(nullptr, quad, 1, BlendMode::Normal);
}

}  // namespace engine
