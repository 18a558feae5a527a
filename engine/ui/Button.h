#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A push button: a normal picture, optional pressed and disabled pictures and an optional title in
// a bitmap font. While pressed it shows the pressed picture, or, without one, the normal picture
// darkened; with the pressed action on it also grows by the zoom scale. Disabled, it shows the
// disabled picture if it has one. Touch is on from the start.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                          const std::string& disabledImage = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& normalImage, const std::string& pressedImage,
              const std::string& disabledImage, TextureResType type);
    const char* getTypeName() const override { return "Button"; }
    std::string getDumpText() const override { return getTitleText(); }

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& fntFile);
    const std::string& getTitleFontName() const { return titleFont_; }
    void setTitleColor(Color3B color);
    Color3B getTitleColor() const { return titleColor_; }
    // Whether the button's own colour tints its title too (it does by default); a button coloured
    // to stand out keeps a title that can still be read on it.
    void setTitleTinted(bool tinted) { titleTinted_ = tinted; }
    bool isTitleTinted() const { return titleTinted_; }
    void setTitleScale(float scale);
    float getTitleScale() const { return titleScale_; }
    Label* getTitleLabel() const { return title_.get(); }

    void setPressedActionEnabled(bool enabled) { pressedAction_ = enabled; }
    bool isPressedActionEnabled() const { return pressedAction_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }

    // Which picture is showing, for tests and dumps.
    enum class Look { Normal, Pressed, Disabled };
    Look getLook() const { return look_; }
    Sprite* getRendererNormal() const { return normal_.get(); }
    Sprite* getRendererClicked() const { return pressed_.get(); }
    Sprite* getRendererDisabled() const { return disabled_.get(); }

    void draw(Renderer* renderer, const AffineTransform& world) override;

    // The share of the button's width its title may fill when text is drawn larger.
    static constexpr float kTitleFitShare = 0.8f;

protected:
    bool defaultFocusable() const override { return true; }
    void onPressStateChangedToNormal() override { look_ = Look::Normal; }
    void onPressStateChangedToPressed() override { look_ = Look::Pressed; }
    void onPressStateChangedToDisabled() override { look_ = Look::Disabled; }
    void onSizeChanged() override;
    Size getVirtualRendererSize() const override;

private:
    void placeRenderers();

    RefPtr<Sprite> normal_, pressed_, disabled_;
    RefPtr<Label> title_;
    std::string titleFont_;
    Color3B titleColor_ = Color3B::white();
    float titleScale_ = 1;
    bool pressedAction_ = false;
    bool titleTinted_ = true;
    float zoomScale_ = 0.1f;
    Look look_ = Look::Normal;
};

}  // namespace engine::ui
