#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"
#include "engine/text/BitmapFont.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };

// Text in a bitmap font. Lines break at "\n"; each line is aligned inside the width of the widest.
// The content size is that width by (number of lines x line height), so callers can measure a text
// before it is drawn. Opacity and colour cascade to children (like every text node of the game).
// One quad per glyph; all glyphs of a page share a texture, so the renderer draws them in one batch.
class Label : public Node {
public:
    // A label in the font of `fntFile`. A font that cannot be loaded is logged once; the label still
    // keeps its text (and measures as empty) so callers never have to test for null.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::LEFT);
    static Label* createWithFont(BitmapFont* font, const std::string& text,
                                 TextHAlignment alignment = TextHAlignment::LEFT);
    ENGINE_CREATE_FUNC(Label)

    bool init() override;
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment alignment);
    bool initWithFont(BitmapFont* font, const std::string& text, TextHAlignment alignment);
    const char* getTypeName() const override { return "Label"; }
    std::string getDumpText() const override { return text_; }

    // False (and the label keeps its previous font) when the font cannot be loaded.
    bool setBMFontFilePath(const std::string& fntFile);
    const std::string& getBMFontFilePath() const { return fontFile_; }
    BitmapFont* getFont() const { return font_.get(); }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setAlignment(TextHAlignment a);
    TextHAlignment getAlignment() const { return alignment_; }

    int getStringNumLines() const { return lineCount_; }
    float getLineHeight() const;

    // Laid-out glyphs, in the label's own space (origin bottom-left of the content box).
    struct Glyph {
        Rect quad;   // where it is drawn
        Rect texel;  // pixels on its page, origin top-left
        int page = 0;
    };
    const std::vector<Glyph>& getGlyphs() const { return glyphs_; }

    void draw(Renderer* renderer, const AffineTransform& world) override;

    // Every label drawn larger by this factor (1 as designed), for a player who needs larger text:
    // about its anchor, so layouts keep their places.
    static void setTextScale(float scale) { textScale_ = scale; }
    static float getTextScale() { return textScale_; }
    // The widest, in the label's own units, that larger text may grow to (a button's title within
    // its button, say); 0 for no limit. It never shrinks below the designed size.
    void setFitWidth(float width) { fitWidth_ = width; }
    float getFitWidth() const { return fitWidth_; }
    // The factor this label is drawn larger by now.
    float drawnScale() const;
    // A label drawn inside a widget that grows it itself does not follow the text scale.
    void setFollowsTextScale(bool follows) { followsTextScale_ = follows; }

private:
    static inline float textScale_ = 1;
    float fitWidth_ = 0;
    bool followsTextScale_ = true;
    void layout();

    RefPtr<BitmapFont> font_;
    std::string fontFile_;
    std::string text_;
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    std::vector<Glyph> glyphs_;
    std::vector<float> lineWidths_;
    std::vector<std::size_t> lineStarts_;  // index of each line's first glyph
    std::vector<Vertex> vertices_;         // reused every frame
    int lineCount_ = 0;
};

}  // namespace engine
