/*
 * Looks up glyphs and kerning pairs in parsed font metrics, and chooses which reader turns a
 * file's bytes into them. parse checks the size, tells the form from the first bytes, then hands
 * everything to one reader. The lookups report absence as a null glyph or zero kerning.
 */
#include "engine/text/BMFontData.h"

#include "engine/text/BMFontBuilder.h"

namespace engine {
namespace {

// The pair is ordered: (65, 86) and (86, 65) give different keys. first is widened before the
// shift, as shifting a 32-bit value by 32 is undefined.
std::uint64_t kerningKey(std::uint32_t first, std::uint32_t second) {
    return (static_cast<std::uint64_t>(first) << 32) | second;
}

// The XML form begins with '<' once a byte-order mark and spaces are skipped.
bool looksLikeXml(std::string_view bytes) {
    std::size_t i = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

}  // namespace

// The pointer reaches into glyphs, so it must not outlive that entry.
const BMFontGlyph* BMFontData::glyph(std::uint32_t id) const {
    auto it = glyphs.find(id);
    return it == glyphs.end() ? nullptr : &it->second;
}

int BMFontData::kerning(std::uint32_t first, std::uint32_t second) const {
    if (kernings.empty()) return 0;
    auto it = kernings.find(kerningKey(first, second));
    return it == kernings.end() ? 0 : it->second;
}

bool BMFontData::usesSingleChannels() const {
    for (const auto& [id, g] : glyphs)
        if (g.channel != 15) return true;
    return false;
}

const char* BMFontData::formName(Form form) {
    switch (form) {
        case Form::Text: return "text BMFont";
        case Form::Xml: return "XML BMFont";
        case Form::Binary: return "binary BMFont";
    }
    return "BMFont";
}

std::optional<BMFontData> BMFontData::parse(std::string_view bytes, std::string* error, Form* form) {
    std::string why;
    if (bytes.size() > kMaxBytes) {
        if (error) *error = "file is larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    Form seen = Form::Text;
    if (bytes.substr(0, 3) == "BMF")
        seen = Form::Binary;
    else if (looksLikeXml(bytes))
        seen = Form::Xml;
    // Set before reading, so the caller learns the form even when the reader then fails; the size
    // check above returns without touching it.
    if (form) *form = seen;
    std::optional<BMFontData> font = seen == Form::Binary ? bmfont_detail::readBinary(bytes, why)
                                     : seen == Form::Xml  ? bmfont_detail::readXml(bytes, why)
                                                          : bmfont_detail::readText(bytes, why);
    if (!font && error) *error = why;
    return font;
}

}  // namespace engine
