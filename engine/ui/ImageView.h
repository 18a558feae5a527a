#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A picture as a widget: the size of its image unless given one (then the image is stretched).
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& image, TextureResType type = TextureResType::LOCAL);
    bool init() override { return Widget::init(); }
    bool init(const std::string& image, TextureResType type);
    const char* getTypeName() const override { return "ImageView"; }

    void loadTexture(const std::string& image, TextureResType type = TextureResType::LOCAL);
    Sprite* getVirtualRenderer() const { return image_.get(); }

    void draw(Renderer* renderer, const AffineTransform& world) override;

protected:
    Size getVirtualRendererSize() const override { return image_ ? image_->getContentSize() : Size{}; }
    void onSizeChanged() override;

private:
    RefPtr<Sprite> image_;
};

}  // namespace engine::ui
