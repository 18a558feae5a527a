/*
 * Shows one sprite as a widget. Loading swaps the sprite and refits the widget's size,
 * onSizeChanged centres and scales the sprite to that size, and draw hands it on.
 */
#include "engine/ui/ImageView.h"

namespace engine::ui {

ImageView* ImageView::create() {
    return createRef<ImageView>();
}

ImageView* ImageView::create(const std::string& image, TextureResType type) {
    return createRef<ImageView>(image, type);
}

bool ImageView::init(const std::string& image, TextureResType type) {
    // A picture that cannot be loaded does not fail init, since loadTexture reports nothing back.
    if (!init()) return false;
    loadTexture(image, type);
    return true;
}

void ImageView::loadTexture(const std::string& image, TextureResType type) {
    // An empty name clears the picture; a missing one is logged and leaves the old picture.
    if (image.empty())
        image_ = nullptr;
    else if (Sprite* s = makeImage(image, type))
        image_ = s;
    updateContentSizeWithRendererSize();
}

void ImageView::onSizeChanged() {
    if (!image_) return;
    const Size size = getContentSize();
    const Size img = image_->getContentSize();
    image_->setPosition({size.width * 0.5f, size.height * 0.5f});
    // A zero-sided image keeps scale 1 to avoid dividing by zero. Otherwise a 100x100 image in a
    // 200x50 widget gets scale 2 by 0.5.
    if (isIgnoreContentAdaptWithSize() || img.width <= 0 || img.height <= 0)
        image_->setScale(1);
    else
        image_->setScale(size.width / img.width, size.height / img.height);
}

void ImageView::draw(Renderer* renderer, const AffineTransform& world) {
    drawOwn(image_.get(), renderer, world);
}

}  // namespace engine::ui
