#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/text/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A text widget drawn in a bitmap font. Its content size is the size of its text, so layouts and
// hit tests follow the string. A font size other than 0 scales the font from its own size.
class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fntFile, float fontSize = 0);
    bool init() override;
    bool init(const std::string& text, const std::string& fntFile, float fontSize);
    const char* getTypeName() const override { return "Text"; }
    std::string getDumpText() const override { return getString(); }

    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    std::size_t getStringLength() const { return getString().size(); }
    void setFontName(const std::string& fntFile);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setTextColor(Color4B color) { textColor_ = color; }
    Color4B getTextColor() const { return textColor_; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return label_->getAlignment(); }
    Label* getLabel() const { return label_.get(); }

    // The font used when none is named (set once by the game at start-up).
    static void setDefaultFontName(const std::string& fntFile);
    static const std::string& getDefaultFontName();

    void draw(Renderer* renderer, const AffineTransform& world) override;

    // Larger text (Label::setTextScale) grows about the widget's own anchor, to no wider than this
    // many of its parent's points; 0 for no limit.
    void setFitWidth(float width) { fitWidth_ = width; }
    float getFitWidth() const { return fitWidth_; }
    // The factor the text is drawn larger by now.
    float drawnScale() const;

protected:
    Size getVirtualRendererSize() const override;
    void onSizeChanged() override;
    float fontScale() const;

    RefPtr<Label> label_;
    std::string fontName_;
    float fontSize_ = 0;
    float fitWidth_ = 0;
    Color4B textColor_{255, 255, 255, 255};
};

// Bitmap-font text, as the layout editor calls it: a Text whose font is a .fnt file.
class TextBMFont : public Text {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    const char* getTypeName() const override { return "TextBMFont"; }
    void setFntFile(const std::string& fntFile) { setFontName(fntFile); }
};

}  // namespace engine::ui
