/*
 * Shows part of a sprite as a bar. The setters clamp and store their input, and a draw turns the
 * stored values into a window in fractions of the sprite, takes the sprite's full quad and slices
 * it to that window. The window is worked out anew at each draw, so the order of the setters does
 * not matter.
 */
#include "engine/ui/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/QuadSlice.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    ProgressTimer* p = createRef<ProgressTimer>();
    if (p) p->setSprite(sprite);
    return p;
}

bool ProgressTimer::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    // The size is read here once; a sprite resized later must be set again for the timer to
    // follow.
    setContentSize(sprite ? sprite->getContentSize() : Size{});
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    rate_ = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
}

void ProgressTimer::setPercentage(float percent) {
    // Comparisons with NaN are false, so the clamp alone would let it through into the window.
    if (std::isnan(percent)) percent = 0;
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTimer::visibleWindow(Vec2& min, Vec2& max) const {
    if (type_ != Type::BAR) {
        min = {0, 0};
        max = {1, 1};
        return;
    }
    const float p = percentage_ / 100.0f;
    // Along an axis with rate r the window is (1 - r) + r * p wide: all of it at rate 0, p at rate 1.
    const Vec2 half{((1 - rate_.x) + rate_.x * p) * 0.5f, ((1 - rate_.y) + rate_.y * p) * 0.5f};
    min = midpoint_ - half;
    max = midpoint_ + half;
    // Shifts the window back inside 0..1 without changing its width. With midpoint 0, rate 1 and
    // 30 percent, -0.15..0.15 becomes 0..0.3.
    auto pushInside = [](float& lo, float& hi) {
        if (lo < 0) {
            hi -= lo;
            lo = 0;
        }
        if (hi > 1) {
            lo -= hi - 1;
            hi = 1;
        }
        lo = std::max(lo, 0.0f);
    };
    pushInside(min.x, max.x);
    pushInside(min.y, max.y);
}

bool ProgressTimer::fillBarQuad(const AffineTransform& world, Vertex out[4]) const {
    if (!sprite_) return false;
    Vec2 lo, hi;
    visibleWindow(lo, hi);
    // At 0 percent an axis with rate 1 has no width left.
    if (hi.x <= lo.x || hi.y <= lo.y) return false;
    Vertex full[4];
    // The sprite's content box is the timer's own, so the timer's transform places it.
    sprite_->fillQuad(world, full);
    ui::sliceQuad(full, lo.x, hi.x, lo.y, hi.y, out);
    return true;
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer || !sprite_ || getDisplayedOpacity() == 0) return;
    // The sprite is not added as a child, so the timer's colour and opacity are handed over by
    // hand, replacing the sprite's own.
    sprite_->setColor(getDisplayedColor());
    sprite_->setOpacity(getDisplayedOpacity());
    Vertex quad[4];
    if (fillBarQuad(world, quad))
        renderer->drawQuads(sprite_->getTexture(), quad, 1, sprite_->getBlendMode());
}

}  // namespace engine
