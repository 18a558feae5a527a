#pragma once

#include <optional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A plain container ("Panel" in layout files): a rectangle of its own size, anchored at its
// bottom-left corner, with an optional background colour or picture. With clipping on, touches
// outside it do not reach its children (the renderer has no scissor, so drawing is not cut).
class Layout : public Widget {
public:
    ENGINE_CREATE_FUNC(Layout)
    bool init() override;
    const char* getTypeName() const override { return "Layout"; }

    void setBackGroundColor(Color3B color);
    void setBackGroundColorOpacity(std::uint8_t opacity) { backgroundOpacity_ = opacity; }
    std::optional<Color3B> getBackGroundColor() const { return backgroundColor_; }
    void removeBackGroundColor() { backgroundColor_.reset(); }
    void setBackGroundImage(const std::string& image, TextureResType type = TextureResType::LOCAL);

    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const override { return clipping_; }

    void draw(Renderer* renderer, const AffineTransform& world) override;

protected:
    void onSizeChanged() override;

private:
    std::optional<Color3B> backgroundColor_;
    std::uint8_t backgroundOpacity_ = 255;
    RefPtr<Sprite> backgroundImage_;
    bool clipping_ = false;
};

}  // namespace engine::ui
