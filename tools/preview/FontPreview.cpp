/*
 * Turns a bitmap font into a label node that the canvas can draw. The build loads the font, checks
 * its texture pages, picks the text, lays it out centred and then measures the glyphs to find the
 * box to frame. A font, page or label that cannot be had ends the build with a reason, while
 * characters without a glyph only leave a note in the log.
 */
#include "FontPreview.h"

#include <algorithm>
#include <set>

#include "PreviewLog.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/Label.h"

namespace preview {

const char* const kDefaultSampleText =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz\n0123456789 +275";

namespace {

// A shell makes typing a line break awkward, so the two characters \n stand for one.
std::string unescapeLineBreaks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the end of the text, or before any character but n, is kept as it stands.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Characters of the text the font has no glyph for (ASCII shown as is, others by code).
std::string missingGlyphs(const engine::BMFontData& data, const std::string& text) {
    // The set keeps one of each character in code order: if z and ! have no glyph, "zz!" gives
    // "!z".
    std::set<unsigned char> missing;
    for (unsigned char c : text)
        if (c != '\n' && c < 0x80 && !data.glyph(c)) missing.insert(c);
    std::string out;
    for (unsigned char c : missing) out += static_cast<char>(c);
    return out;
}

}  // namespace

bool buildFontPreview(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                      std::string& error) {
    // Taken before the load, so that the error messages below can refer to what was logged from
    // here on.
    const std::size_t mark = PreviewLog::getInstance().mark();
    engine::BitmapFont* font = engine::BitmapFont::get(input.path);
    if (!font) {
        error = withEngineReason("cannot load bitmap font " + input.path, mark);
        return false;
    }
    for (int i = 0; i < font->getPageCount(); ++i)
        if (!font->getPage(i)) {
            error = withEngineReason("bitmap font " + input.path + ": page " + std::to_string(i) + " (" +
                                         font->getData().pages[static_cast<std::size_t>(i)] +
                                         ") cannot be loaded",
                                     mark);
            return false;
        }
    // The default applies only when no text was given; a text given as empty stays empty.
    const std::string text = unescapeLineBreaks(options.text.value_or(kDefaultSampleText));
    if (const std::string missing = missingGlyphs(font->getData(), text); !missing.empty())
        PreviewLog::getInstance().note("the font has no glyph for \"" + missing + "\"");

    engine::RefPtr<engine::Label> label =
        engine::Label::createWithFont(font, text, engine::TextHAlignment::CENTER);
    if (!label) {
        error = "cannot lay out the text";
        return false;
    }
    const float scale = options.scale.value_or(1);
    label->setAnchorPoint({0, 0});
    label->setScale(scale);
    // Outlines and descenders may reach past the content box; frame what is drawn too.
    const engine::Size box = label->getContentSize();
    // Starting from the content box means the frame can only grow: glyphs inside it change
    // nothing.
    float minX = 0, minY = 0, maxX = box.width, maxY = box.height;
    for (const engine::Label::Glyph& g : label->getGlyphs()) {
        minX = std::min(minX, g.quad.getMinX());
        minY = std::min(minY, g.quad.getMinY());
        maxX = std::max(maxX, g.quad.getMaxX());
        maxY = std::max(maxY, g.quad.getMaxY());
    }
    // The box was measured before scaling, so it is scaled here to match the label on the stage.
    // At scale 2, glyphs from x = -3 to 100 give x = -6 and a width of 206.
    out.bounds = {minX * scale, minY * scale, (maxX - minX) * scale, (maxY - minY) * scale};
    out.node = label.get();
    return true;
}

}  // namespace preview
