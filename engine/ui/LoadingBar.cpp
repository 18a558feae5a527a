/*
 * Draws one picture cut down to a percentage of its width. The picture is stretched over the
 * widget in onSizeChanged; draw passes it the displayed colour and opacity, then fillBarQuad
 * slices its quad.
 */
#include "engine/ui/LoadingBar.h"

#include <cmath>

#include "engine/ui/QuadSlice.h"

namespace engine::ui {

LoadingBar* LoadingBar::create() {
    return createRef<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& image, float percent) {
    return createRef<LoadingBar>(image, TextureResType::LOCAL, percent);
}

bool LoadingBar::init(const std::string& image, TextureResType type, float percent) {
    if (!init()) return false;
    loadTexture(image, type);
    setPercent(percent);
    return true;
}

// An empty name removes the picture, while one that cannot be made leaves the previous picture in
// place.
void LoadingBar::loadTexture(const std::string& image, TextureResType type) {
    if (image.empty())
        image_ = nullptr;
    else if (Sprite* s = makeImage(image, type))
        image_ = s;
    updateContentSizeWithRendererSize();
}

void LoadingBar::setPercent(float percent) {
    // A wall with more life than its full mark, or below zero, still draws a sane bar.
    if (std::isnan(percent)) percent = 0;
    // NaN has to be replaced before this line: it fails both comparisons and would be stored as it
    // is.
    percent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void LoadingBar::onSizeChanged() {
    if (!image_) return;
    const Size size = getContentSize();
    const Size img = image_->getContentSize();
    image_->setPosition({size.width * 0.5f, size.height * 0.5f});
    // A picture without width or height keeps scale 1, which avoids dividing by zero. Otherwise a
    // 100x10 picture in a 200x20 bar gets scale 2 both ways.
    if (isIgnoreContentAdaptWithSize() || img.width <= 0 || img.height <= 0)
        image_->setScale(1);
    else
        image_->setScale(size.width / img.width, size.height / img.height);
}

bool LoadingBar::fillBarQuad(const AffineTransform& world, Vertex out[4]) const {
    if (!image_ || percent_ <= 0) return false;
    Vertex full[4];
    image_->fillQuad(world * image_->getNodeToParentTransform(), full);
    // At 30 percent, LEFT keeps 0 to 0.3 of the width and RIGHT 0.7 to 1.
    const float p = percent_ / 100.0f;
    if (direction_ == Direction::LEFT)
        sliceQuad(full, 0, p, 0, 1, out);
    else
        sliceQuad(full, 1 - p, 1, 0, 1, out);
    return true;
}

void LoadingBar::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer || !image_ || getDisplayedOpacity() == 0) return;
    image_->setColor(getDisplayedColor());
    image_->setOpacity(getDisplayedOpacity());
    Vertex quad[4];
    if (fillBarQuad(world, quad)) renderer->drawQuads(image_->getTexture(), quad, 1, image_->getBlendMode());
}

}  // namespace engine::ui
