#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A bar that shows a percentage of its picture. Direction LEFT keeps the left part of the picture
// (the bar shrinks towards the left end), RIGHT the right part. The percentage is clamped to 0..100.
class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& image, float percent = 0);
    bool init() override { return Widget::init(); }
    bool init(const std::string& image, TextureResType type, float percent);
    const char* getTypeName() const override { return "LoadingBar"; }

    void loadTexture(const std::string& image, TextureResType type = TextureResType::LOCAL);
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    Sprite* getVirtualRenderer() const { return image_.get(); }

    // The quad as it would be drawn under `world` (false when nothing would be drawn), for tests.
    bool fillBarQuad(const AffineTransform& world, Vertex out[4]) const;
    void draw(Renderer* renderer, const AffineTransform& world) override;

protected:
    Size getVirtualRendererSize() const override { return image_ ? image_->getContentSize() : Size{}; }
    void onSizeChanged() override;

private:
    RefPtr<Sprite> image_;
    float percent_ = 0;
    Direction direction_ = Direction::LEFT;
};

}  // namespace engine::ui
