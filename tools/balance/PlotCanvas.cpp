/*
 * Collects shapes and text, and draws them only when the picture is saved. Rectangles and lines
 * become four vertices each in one shared list, drawn in a single call in the order they were
 * added. Labels follow, so text lies over shapes whatever the order of the calls.
 */
#include "PlotCanvas.h"

#include <SDL.h>

#include <cmath>

namespace balance {

using engine::Color4B;
using engine::Vec2;

PlotCanvas::PlotCanvas(int width, int height, engine::Color3B background)
    : renderer_(width, height), background_(background) {
    renderer_.setDesignSize({static_cast<float>(width), static_cast<float>(height)});
}

void PlotCanvas::rect(float x, float y, float w, float h, Color4B c) {
    quads_.insert(quads_.end(),
                  {{x, y, c, 0, 0}, {x + w, y, c, 0, 0}, {x, y + h, c, 0, 0}, {x + w, y + h, c, 0, 0}});
}

void PlotCanvas::line(Vec2 a, Vec2 b, float thickness, Color4B c) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Without a length there is no direction, and the division below would be by zero.
    if (length <= 0) return;
    // Half the thickness along the line's normal: from (0, 0) to (10, 0) at thickness 4, ny is 2
    // and the quad spans y -2 to 2.
    const float nx = -dy / length * thickness * 0.5f, ny = dx / length * thickness * 0.5f;
    quads_.insert(quads_.end(), {{a.x - nx, a.y - ny, c, 0, 0},
                                 {b.x - nx, b.y - ny, c, 0, 0},
                                 {a.x + nx, a.y + ny, c, 0, 0},
                                 {b.x + nx, b.y + ny, c, 0, 0}});
}

void PlotCanvas::text(const std::string& s, float x, float y, float size, engine::Color3B c, Vec2 anchor,
                      float rotation) {
    engine::Label* label = engine::Label::createWithBMFont(kFont, s);
    const float lineHeight = label->getLineHeight();
    if (lineHeight > 0) label->setScale(size / lineHeight);
    label->setAnchorPoint(anchor);
    label->setPosition(x, y);
    label->setRotation(rotation);
    label->setColor(c);
    labels_.emplace_back(label);
}

float PlotCanvas::textWidth(const std::string& s, float size) const {
    // Uses the same scale as text(), so callers can place things after a drawn string.
    engine::RefPtr<engine::Label> label = engine::Label::createWithBMFont(kFont, s);
    const float lineHeight = label->getLineHeight();
    return lineHeight > 0 ? label->getContentSize().width * size / lineHeight : 0;
}

bool PlotCanvas::save(const std::string& path) {
    if (!renderer_.isValid()) return false;
    renderer_.beginFrame(Color4B{background_, 255});
    if (!quads_.empty())
        renderer_.drawQuads(nullptr, quads_.data(), static_cast<int>(quads_.size() / 4),
                            engine::BlendMode::Normal);
    for (const auto& label : labels_) label->visit(&renderer_, engine::AffineTransform::identity());
    renderer_.endFrame();
    SDL_Surface* shot = renderer_.readPixels();
    const bool ok = engine::savePng(shot, path);
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

}  // namespace balance
