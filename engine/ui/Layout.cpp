/*
 * Draws a panel's optional colour rectangle and, over it, its optional picture. The picture is
 * refitted both when it is replaced and when the panel's size changes, so draw does no layout
 * work.
 */
#include "engine/ui/Layout.h"

#include "engine/render/Renderer.h"

namespace engine::ui {

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint({0, 0});
    ignoreContentAdaptWithSize(false);
    return true;
}

void Layout::setBackGroundColor(Color3B color) {
    backgroundColor_ = color;
}

void Layout::setBackGroundImage(const std::string& image, TextureResType type) {
    if (image.empty())
        backgroundImage_ = nullptr;
    else if (Sprite* s = makeImage(image, type))
        backgroundImage_ = s;
    // Called directly because a new sprite has not been placed yet, even though the panel's size
    // is the same.
    onSizeChanged();
}

void Layout::onSizeChanged() {
    if (!backgroundImage_) return;
    // The background fills the panel.
    const Size size = getContentSize();
    const Size img = backgroundImage_->getContentSize();
    backgroundImage_->setPosition({size.width * 0.5f, size.height * 0.5f});
    // With a zero side on either the sprite keeps its present scale, which avoids dividing by
    // zero.
    if (img.width > 0 && img.height > 0 && size.width > 0 && size.height > 0)
        backgroundImage_->setScale(size.width / img.width, size.height / img.height);
}

void Layout::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer) return;
    const Size size = getContentSize();
    if (backgroundColor_ && size.width > 0 && size.height > 0) {
        const Color3B d = getDisplayedColor();
        const Color3B& b = *backgroundColor_;
        // Each channel is multiplied by the displayed colour and divided by 255 in int: 200 under
        // 128 gives 100.
        const Color4B c{static_cast<std::uint8_t>(b.r * d.r / 255),
                        static_cast<std::uint8_t>(b.g * d.g / 255),
                        static_cast<std::uint8_t>(b.b * d.b / 255),
                        static_cast<std::uint8_t>(backgroundOpacity_ * getDisplayedOpacity() / 255)};
        if (c.a > 0) {
            // Corners run bottom-left, bottom-right, top-left, top-right, in the panel's own
            // coordinates.
            const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
            Vertex quad[4];
            for (int i = 0; i < 4; ++i) {
                const Vec2 p = world.apply(corners[i]);
                quad[i] = Vertex{p.x, p.y, c, 0, 0};
            }
            renderer->drawQuads(nullptr, quad, 1, BlendMode::Normal);
        }
    }
    drawOwn(backgroundImage_.get(), renderer, world);
}

}  // namespace engine::ui
