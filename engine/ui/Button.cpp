/*
 * Keeps up to three pictures and a title label centred on the widget, and draws one picture with
 * the title over it. Loaders and title setters store their part and then re-measure or re-place,
 * so the layout is settled before drawing. The normal picture sets the natural size, and the title
 * does so only when there is none. The press callbacks just record a look, which draw() turns into
 * a picture, tint and zoom each time it runs.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Text.h"

namespace engine::ui {
namespace {
// How much a button without a pressed picture darkens under the finger.
constexpr Color3B kPressedTint{200, 200, 200};
}  // namespace

Button* Button::create() {
    return createRef<Button>();
}

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage, TextureResType type) {
    return createRef<Button>(normalImage, pressedImage, disabledImage, type);
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normalImage, const std::string& pressedImage,
                  const std::string& disabledImage, TextureResType type) {
    if (!init()) return false;
    loadTextures(normalImage, pressedImage, disabledImage, type);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

// An empty name clears a picture; a missing one is logged and leaves the old picture.
static void loadInto(RefPtr<Sprite>& slot, const std::string& name, TextureResType type,
                     Sprite* (*make)(const std::string&, TextureResType)) {
    if (name.empty())
        slot = nullptr;
    else if (Sprite* s = make(name, type))
        slot = s;
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    loadInto(normal_, name, type, &Widget::makeImage);
    updateContentSizeWithRendererSize();
}

// Only re-placed, not re-measured: getVirtualRendererSize() never looks at the pressed or disabled
// picture, so one of another size doesn't change the button's natural size.
void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    loadInto(pressed_, name, type, &Widget::makeImage);
    placeRenderers();
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    loadInto(disabled_, name, type, &Widget::makeImage);
    placeRenderers();
}

Size Button::getVirtualRendererSize() const {
    if (normal_) return normal_->getContentSize();
    if (title_) {
        Size s = title_->getContentSize();
        return {s.width * titleScale_, s.height * titleScale_};
    }
    return {};
}

void Button::onSizeChanged() {
    placeRenderers();
}

void Button::placeRenderers() {
    const Size size = getContentSize();
    const Vec2 centre{size.width * 0.5f, size.height * 0.5f};
    // A button given its own size stretches its pictures to it.
    for (Sprite* s : {normal_.get(), pressed_.get(), disabled_.get()}) {
        if (!s) continue;
        s->setPosition(centre);
        const Size img = s->getContentSize();
        // A picture with an empty side keeps scale 1, which also avoids dividing by zero.
        // Otherwise each axis stretches on its own: a 100x50 picture on a 200x50 button gets
        // scales 2 and 1.
        if (isIgnoreContentAdaptWithSize() || img.width <= 0 || img.height <= 0)
            s->setScale(1);
        else
            s->setScale(size.width / img.width, size.height / img.height);
    }
    if (title_) {
        title_->setPosition(centre);
        // The fit width below is divided by this scale because the label is scaled afterwards: at
        // width 200 and scale 2 it is 200 * 0.8 / 2 = 80, which draws as 160.
        title_->setScale(titleScale_);
        // Larger text stays inside the button, clear of its rounded ends.
        if (titleScale_ > 0) title_->setFitWidth(size.width * kTitleFitShare / titleScale_);
    }
}

// The label is made on the first non-empty text, with the font and colour stored until then.
// Emptying the text later keeps the label.
void Button::setTitleText(const std::string& text) {
    if (!title_) {
        if (text.empty()) return;
        const std::string& font = titleFont_.empty() ? Text::getDefaultFontName() : titleFont_;
        title_ = Label::createWithBMFont(font, text, TextHAlignment::CENTER);
        title_->setColor(titleColor_);
    } else {
        title_->setString(text);
    }
    if (!normal_) updateContentSizeWithRendererSize();
    placeRenderers();
}

std::string Button::getTitleText() const {
    return title_ ? title_->getString() : std::string();
}

void Button::setTitleFontName(const std::string& fntFile) {
    titleFont_ = fntFile;
    if (title_) title_->setBMFontFilePath(fntFile);
    if (!normal_) updateContentSizeWithRendererSize();
}

// Stored only; draw() reads it each time and works out the title's shade from it.
void Button::setTitleColor(Color3B color) {
    titleColor_ = color;
}

void Button::setTitleScale(float scale) {
    titleScale_ = scale;
    if (!normal_) updateContentSizeWithRendererSize();
    placeRenderers();
}

void Button::draw(Renderer* renderer, const AffineTransform& world) {
    Sprite* picture = normal_.get();
    Color3B tint = Color3B::white();
    // A disabled button without a disabled picture falls through both branches and draws the
    // normal one untinted.
    if (look_ == Look::Pressed) {
        if (pressed_)
            picture = pressed_.get();
        else
            tint = kPressedTint;
    } else if (look_ == Look::Disabled && disabled_) {
        picture = disabled_.get();
    }
    // The pressed action grows the picture and the title about the centre.
    const bool zoom = look_ == Look::Pressed && pressedAction_;
    AffineTransform w = world;
    if (zoom) {
        const Size size = getContentSize();
        const float k = 1 + zoomScale_;
        const float cx = size.width * 0.5f, cy = size.height * 0.5f;
        // The offset keeps the centre still: with width 100 and k = 1.1 it is 50 - 55 = -5, so the
        // edges go from 0 and 100 to -5 and 105.
        w = world * AffineTransform{k, 0, 0, k, cx - k * cx, cy - k * cy};
    }
    drawOwn(picture, renderer, w, tint);
    if (title_) {
        const Color3B c = titleColor_;
        // Channels scale in int before the cast back to a byte: 255 under the pressed tint gives
        // 255 * 200 / 255 = 200.
        const Color3B shade{static_cast<std::uint8_t>(c.r * tint.r / 255),
                            static_cast<std::uint8_t>(c.g * tint.g / 255),
                            static_cast<std::uint8_t>(c.b * tint.b / 255)};
        if (titleTinted_) {
            drawOwn(title_.get(), renderer, w, shade);
        } else {
            // Drawn by its own visit, the label needs the button's opacity copied in to fade along
            // with it.
            title_->setColor(shade);
            title_->setOpacity(getDisplayedOpacity());
            title_->visit(renderer, w);
        }
    }
}

}  // namespace engine::ui
