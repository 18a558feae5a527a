/*
 * Turns a UTF-8 string into positioned glyph quads and draws them from the font's page textures.
 * Changes to the text, font or alignment rerun layout(), which rebuilds the glyph list, line
 * widths and content size; draw() then only reads that result, so anything that affects placement
 * must go through layout() first. The text scale is applied while drawing and leaves the layout
 * and content size as designed.
 */
#include "engine/text/Label.h"

#include <algorithm>

namespace engine {
namespace {

// Next code point of UTF-8 text; malformed bytes come out as U+FFFD one byte at a time.
std::uint32_t nextCodePoint(const std::string& s, std::size_t& i) {
    // Requires i < s.size(), and moves i forward by at least one byte, so a caller's loop ends on
    // malformed input too.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A stray continuation byte or a sequence cut off by the end of the string consumes one byte
    // only, so decoding resumes at the next.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9, extra is 1: C3 & 1F gives 3, then (3
    // << 6) | 29 gives E9.
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(i + static_cast<std::size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment alignment) {
    Label* l = create();
    if (l) l->initWithBMFont(fntFile, text, alignment);
    return l;
}

Label* Label::createWithFont(BitmapFont* font, const std::string& text, TextHAlignment alignment) {
    Label* l = create();
    if (l) l->initWithFont(font, text, alignment);
    return l;
}

bool Label::init() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment alignment) {
    alignment_ = alignment;
    text_ = text;
    // Text and alignment are set first because a successful load lays out at once. If the load
    // fails, the layout() below still updates the line count and size, and the result stays true.
    setBMFontFilePath(fntFile);
    layout();
    return true;
}

bool Label::initWithFont(BitmapFont* font, const std::string& text, TextHAlignment alignment) {
    alignment_ = alignment;
    text_ = text;
    font_ = font;
    layout();
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    BitmapFont* font = BitmapFont::get(fntFile);
    // Returning before any assignment is what keeps the previous font and its layout.
    if (!font) return false;
    fontFile_ = fntFile;
    font_ = font;
    layout();
    return true;
}

void Label::setString(const std::string& text) {
    // The HUD sets its counters every frame; an unchanged text costs nothing.
    if (text == text_) return;
    text_ = text;
    layout();
}

void Label::setAlignment(TextHAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    layout();
}

float Label::getLineHeight() const {
    return font_ ? static_cast<float>(font_->getLineHeight()) : 0.0f;
}

void Label::layout() {
    glyphs_.clear();
    lineWidths_.clear();
    // A trailing newline counts as a further, empty line: "a\n" has two. The loop below records a
    // width for it as well, so both counts agree.
    lineCount_ = text_.empty() ? 0 : 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
    if (!font_ || text_.empty()) {
        setContentSize({0, 0});
        return;
    }
    const BMFontData& data = font_->getData();
    const float lineHeight = static_cast<float>(data.lineHeight);
    const float height = lineHeight * static_cast<float>(lineCount_);

    // First pass: pen positions with the top of the first line at y = 0; lines moved into place after.
    std::vector<std::size_t>& lineStart = lineStarts_;
    lineStart.assign(1, 0);
    float pen = 0, right = 0;
    int line = 0;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < text_.size();) {
        std::uint32_t cp = nextCodePoint(text_, i);
        if (cp == '\n') {
            // Takes the larger of the two because a glyph may reach past its advance, while a
            // trailing space advances the pen without a quad.
            lineWidths_.push_back(std::max(pen, right));
            lineStart.push_back(glyphs_.size());
            pen = right = 0;
            previous = 0;
            ++line;
            continue;
        }
        const BMFontGlyph* g = data.glyph(cp);
        // A character the font lacks takes no space, and clearing previous stops kerning between
        // its neighbours.
        if (!g) {
            previous = 0;
            continue;
        }
        if (previous) pen += static_cast<float>(data.kerning(previous, cp));
        previous = cp;
        if (g->width > 0 && g->height > 0) {
            Glyph out;
            float top = -static_cast<float>(line) * lineHeight - static_cast<float>(g->yOffset);
            out.quad = Rect(pen + static_cast<float>(g->xOffset), top - static_cast<float>(g->height),
                            static_cast<float>(g->width), static_cast<float>(g->height));
            out.texel = Rect(static_cast<float>(g->x), static_cast<float>(g->y), static_cast<float>(g->width),
                             static_cast<float>(g->height));
            out.page = g->page;
            right = std::max(right, out.quad.getMaxX());
            glyphs_.push_back(out);
        }
        pen += static_cast<float>(g->xAdvance);
    }
    lineWidths_.push_back(std::max(pen, right));

    const float width = *std::max_element(lineWidths_.begin(), lineWidths_.end());
    for (std::size_t l = 0; l < lineWidths_.size(); ++l) {
        float shift = 0;
        if (alignment_ == TextHAlignment::CENTER) shift = (width - lineWidths_[l]) * 0.5f;
        if (alignment_ == TextHAlignment::RIGHT) shift = width - lineWidths_[l];
        // An empty line starts where the next one does, so its range holds no glyphs.
        std::size_t end = l + 1 < lineStart.size() ? lineStart[l + 1] : glyphs_.size();
        for (std::size_t k = lineStart[l]; k < end; ++k) {
            glyphs_[k].quad.origin.x += shift;
            glyphs_[k].quad.origin.y += height;
        }
    }
    setContentSize({width, height});
    // Room for drawing the text now, so a label first shown during play allocates nothing.
    vertices_.reserve(glyphs_.size() * 4);
}

float Label::drawnScale() const {
    if (!followsTextScale_) return 1;
    float k = textScale_;
    if (k == 1 || fitWidth_ <= 0) return k;
    const float width = getContentSize().width;
    // Width 100, fit width 120 and scale 1.5 give 1.2. A text already wider than its limit stays
    // at 1.
    if (width > 0) k = std::min(k, std::max(1.0f, fitWidth_ / width));
    return k;
}

void Label::draw(Renderer* renderer, const AffineTransform& parentWorld) {
    if (!renderer || !font_ || glyphs_.empty()) return;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    if (color.a == 0) return;
    // Larger text grows about the label's anchor, so its place in the layout stays.
    AffineTransform world = parentWorld;
    if (const float k = drawnScale(); k != 1) {
        const Vec2 a{getAnchorPoint().x * getContentSize().width,
                     getAnchorPoint().y * getContentSize().height};
        // Scales while keeping the anchor point fixed: with k = 1.5 and a.x = 50 the translation
        // is -25, and 50 * 1.5 - 25 is 50 again.
        world = parentWorld * AffineTransform{k, 0, 0, k, a.x - k * a.x, a.y - k * a.y};
    }
    for (int page = 0; page < font_->getPageCount(); ++page) {
        Texture2D* tex = font_->getPage(page);
        // Skipping empty textures also avoids dividing by a zero size below.
        if (!tex || tex->getPixelsWide() <= 0 || tex->getPixelsHigh() <= 0) continue;
        const float tw = static_cast<float>(tex->getPixelsWide());
        const float th = static_cast<float>(tex->getPixelsHigh());
        vertices_.clear();
        for (const Glyph& g : glyphs_) {
            if (g.page != page) continue;
            const float u0 = g.texel.getMinX() / tw, u1 = g.texel.getMaxX() / tw;
            const float v0 = g.texel.getMinY() / th, v1 = g.texel.getMaxY() / th;  // v grows downwards
            const Vec2 bl = world.apply({g.quad.getMinX(), g.quad.getMinY()});
            const Vec2 br = world.apply({g.quad.getMaxX(), g.quad.getMinY()});
            const Vec2 tl = world.apply({g.quad.getMinX(), g.quad.getMaxY()});
            const Vec2 tr = world.apply({g.quad.getMaxX(), g.quad.getMaxY()});
            // Four vertices per glyph, ordered bottom left, bottom right, top left, top right. The
            // bottom corners take v1, since texel rows run downwards.
            vertices_.push_back({bl.x, bl.y, color, u0, v1});
            vertices_.push_back({br.x, br.y, color, u1, v1});
            vertices_.push_back({tl.x, tl.y, color, u0, v0});
            vertices_.push_back({tr.x, tr.y, color, u1, v0});
        }
        if (!vertices_.empty())
            renderer->drawQuads(tex, vertices_.data(), static_cast<int>(vertices_.size() / 4),
                                BlendMode::Normal);
    }
}

}  // namespace engine
