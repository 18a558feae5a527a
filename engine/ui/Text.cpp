/*
 * Draws a string through one bitmap-font Label that the widget holds itself and does not add as a
 * child. A change of string, font, font size or alignment ends in
 * updateContentSizeWithRendererSize(), which takes the scaled label size or keeps a given one,
 * then has onSizeChanged() place and scale the label. Colour, opacity and text enlargement are
 * passed down to the label at each draw. init() makes the label, so it must run before the setters
 * that reach it.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {
namespace {
std::string& defaultFont() {
    // Built on first use, so a call made during static initialisation finds it ready.
    static std::string name;
    return name;
}
}  // namespace

void Text::setDefaultFontName(const std::string& fntFile) {
    defaultFont() = fntFile;
}
const std::string& Text::getDefaultFontName() {
    return defaultFont();
}

Text* Text::create() {
    return createRef<Text>();
}

Text* Text::create(const std::string& text, const std::string& fntFile, float fontSize) {
    return createRef<Text>(text, fntFile, fontSize);
}

bool Text::init() {
    if (!Widget::init()) return false;
    label_ = Label::create();
    label_->setFollowsTextScale(false);
    label_->setAnchorPoint({0, 0});
    if (!defaultFont().empty()) setFontName(defaultFont());
    return true;
}

bool Text::init(const std::string& text, const std::string& fntFile, float fontSize) {
    if (!init()) return false;
    if (!fntFile.empty()) setFontName(fntFile);
    // Set before the string, so that the size pass in setString() already uses it.
    fontSize_ = fontSize;
    setString(text);
    return true;
}

void Text::setString(const std::string& text) {
    if (text == label_->getString()) return;
    label_->setString(text);
    updateContentSizeWithRendererSize();
}

void Text::setFontName(const std::string& fntFile) {
    fontName_ = fntFile;
    label_->setBMFontFilePath(fntFile);
    updateContentSizeWithRendererSize();
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    updateContentSizeWithRendererSize();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    label_->setAlignment(alignment);
    updateContentSizeWithRendererSize();
}

float Text::fontScale() const {
    const BitmapFont* font = label_->getFont();
    // Size 30 on a font of size 20 gives 1.5; without a usable size on either side the font is
    // drawn unscaled.
    if (fontSize_ <= 0 || !font || font->getData().size <= 0) return 1;
    return fontSize_ / static_cast<float>(font->getData().size);
}

Size Text::getVirtualRendererSize() const {
    const Size s = label_->getContentSize();
    const float k = fontScale();
    return {s.width * k, s.height * k};
}

void Text::onSizeChanged() {
    // A text given a size of its own keeps its text centred in it.
    const Size size = getContentSize();
    const Size text = getVirtualRendererSize();
    // The label is anchored at {0, 0}, so this is half the spare room: 300 wide with 200 of text
    // gives x = 50. Wider text gives a negative offset and spills evenly on both sides.
    label_->setPosition({(size.width - text.width) * 0.5f, (size.height - text.height) * 0.5f});
    label_->setScale(fontScale());
}

float Text::drawnScale() const {
    float k = Label::getTextScale();
    const float width = getContentSize().width * std::fabs(getScaleX());
    // The limit only holds back growth. With k = 1.5 and a fit of 240, a width of 200 gives 1.2; a
    // width of 300 gives 0.8, which is raised to 1.
    if (k != 1 && fitWidth_ > 0 && width > 0) k = std::min(k, std::max(1.0f, fitWidth_ / width));
    return k;
}

void Text::draw(Renderer* renderer, const AffineTransform& parentWorld) {
    if (label_->getString().empty()) return;
    // Larger text grows about the widget's anchor; its label, drawn inside it, does not grow again.
    AffineTransform world = parentWorld;
    if (const float k = drawnScale(); k != 1) {
        const Size size = getContentSize();
        const Vec2 a{getAnchorPoint().x * size.width, getAnchorPoint().y * size.height};
        // The offset keeps the anchor point in place while the rest scales by k. The content size
        // is untouched, so hit tests keep the rectangle of the unenlarged text.
        world = parentWorld * AffineTransform{k, 0, 0, k, a.x - k * a.x, a.y - k * a.y};
    }
    const std::uint8_t opacity = getDisplayedOpacity();
    const Color3B c = getDisplayedColor();
    label_->setColor(Color3B{static_cast<std::uint8_t>(c.r * textColor_.r / 255),
                             static_cast<std::uint8_t>(c.g * textColor_.g / 255),
                             static_cast<std::uint8_t>(c.b * textColor_.b / 255)});
    label_->setOpacity(static_cast<std::uint8_t>(opacity * textColor_.a / 255));
    label_->visit(renderer, world);
}

TextBMFont* TextBMFont::create() {
    return createRef<TextBMFont>();
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    return createRef<TextBMFont>(text, fntFile, 0.0f);
}

}  // namespace engine::ui
