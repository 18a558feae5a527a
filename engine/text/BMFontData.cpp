#include "engine/text/BMFontData.h"

#include <charconv>
#include <cstdio>

namespace engine {
namespace {

struct Field {
    std::string_view key;
    std::string_view value;  // without the quotes of a quoted value
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits one line into its tag and key=value fields. Values may be quoted and then hold spaces.
std::string_view splitLine(std::string_view line, std::vector<Field>& fields) {
    fields.clear();
    std::size_t i = 0, n = line.size();
    while (i < n && isSpace(line[i])) ++i;
    std::size_t tagStart = i;
    while (i < n && !isSpace(line[i])) ++i;
    std::string_view tag = line.substr(tagStart, i - tagStart);
    while (i < n) {
        while (i < n && isSpace(line[i])) ++i;
        if (i >= n) break;
        std::size_t keyStart = i;
        while (i < n && line[i] != '=' && !isSpace(line[i])) ++i;
        std::string_view key = line.substr(keyStart, i - keyStart);
        if (i >= n || line[i] != '=') {
            fields.push_back({key, {}});
            continue;
        }
        ++i;  // '='
        std::string_view value;
        if (i < n && line[i] == '"') {
            std::size_t valueStart = ++i;
            while (i < n && line[i] != '"') ++i;
            value = line.substr(valueStart, i - valueStart);
            if (i < n) ++i;
        } else {
            std::size_t valueStart = i;
            while (i < n && !isSpace(line[i])) ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        fields.push_back({key, value});
    }
    return tag;
}

const Field* findField(const std::vector<Field>& fields, std::string_view key) {
    for (const Field& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

class LineReader {
public:
    LineReader(int lineNo, std::string* error) : lineNo_(lineNo), error_(error) {}

    // Reads an integer field. A missing field gives `fallback` unless it is required.
    bool readInt(const std::vector<Field>& fields, std::string_view key, int& out, bool required,
                 int fallback = 0) {
        const Field* f = findField(fields, key);
        if (!f) {
            if (required) return fail("missing \"" + std::string(key) + "\"");
            out = fallback;
            return true;
        }
        long long v = 0;
        const char* b = f->value.data();
        const char* e = b + f->value.size();
        auto [ptr, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || ptr != e || f->value.empty())
            return fail("\"" + std::string(key) + "\" is not an integer");
        if (v < -(1 << 24) || v > (1 << 24)) return fail("\"" + std::string(key) + "\" is out of range");
        out = static_cast<int>(v);
        return true;
    }

    bool fail(const std::string& what) {
        if (error_) *error_ = "line " + std::to_string(lineNo_) + ": " + what;
        return false;
    }

private:
    int lineNo_;
    std::string* error_;
};

std::uint64_t kerningKey(std::uint32_t first, std::uint32_t second) {
    return (static_cast<std::uint64_t>(first) << 32) | second;
}

}  // namespace

const BMFontGlyph* BMFontData::glyph(std::uint32_t id) const {
    auto it = glyphs.find(id);
    return it == glyphs.end() ? nullptr : &it->second;
}

int BMFontData::kerning(std::uint32_t first, std::uint32_t second) const {
    if (kernings.empty()) return 0;
    auto it = kernings.find(kerningKey(first, second));
    return it == kernings.end() ? 0 : it->second;
}

std::optional<BMFontData> BMFontData::parse(std::string_view text, std::string* error) {
    auto failWith = [&](const std::string& what) -> std::optional<BMFontData> {
        if (error) *error = what;
        return std::nullopt;
    };
    if (text.size() > kMaxBytes)
        return failWith("file is larger than " + std::to_string(kMaxBytes) + " bytes");
    if (text.find('\0') != std::string_view::npos) return failWith("not a text file (NUL byte)");

    BMFontData font;
    bool haveCommon = false;
    int declaredPages = -1;
    std::vector<bool> pageSeen;
    std::vector<Field> fields;
    std::vector<BMFontGlyph> pendingGlyphs;  // checked against the pages once all are read
    std::vector<int> glyphLines;

    int lineNo = 0;
    auto bad = [&](const std::string& what) {
        return failWith("line " + std::to_string(lineNo) + ": " + what);
    };
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;

        std::string_view tag = splitLine(line, fields);
        LineReader r(lineNo, error);
        if (tag.empty()) continue;
        if (tag == "info") {
            if (const Field* f = findField(fields, "face")) font.face = std::string(f->value);
            if (!r.readInt(fields, "size", font.size, false)) return std::nullopt;
        } else if (tag == "common") {
            if (haveCommon) return bad("a second \"common\" line");
            haveCommon = true;
            if (!r.readInt(fields, "lineHeight", font.lineHeight, true) ||
                !r.readInt(fields, "base", font.base, false) ||
                !r.readInt(fields, "scaleW", font.scaleW, false) ||
                !r.readInt(fields, "scaleH", font.scaleH, false) ||
                !r.readInt(fields, "pages", declaredPages, false, -1))
                return std::nullopt;
            if (font.lineHeight <= 0 || font.lineHeight > kMaxCoordinate)
                return bad("\"lineHeight\" must be between 1 and " + std::to_string(kMaxCoordinate));
            if (font.scaleW < 0 || font.scaleH < 0 || font.scaleW > kMaxCoordinate ||
                font.scaleH > kMaxCoordinate)
                return bad("page size out of range");
            if (declaredPages > kMaxPages) return bad("more than " + std::to_string(kMaxPages) + " pages");
        } else if (tag == "page") {
            int id = 0;
            if (!r.readInt(fields, "id", id, true)) return std::nullopt;
            const Field* file = findField(fields, "file");
            if (!file || file->value.empty()) return bad("page without a \"file\"");
            if (id < 0 || id >= kMaxPages) return bad("page id out of range");
            // Pages live beside the font; a path that climbs out of its folder is refused.
            if (file->value.front() == '/' || file->value.find("..") != std::string_view::npos)
                return bad("page file must be a name beside the font");
            if (static_cast<std::size_t>(id) >= font.pages.size()) {
                font.pages.resize(static_cast<std::size_t>(id) + 1);
                pageSeen.resize(font.pages.size(), false);
            }
            if (pageSeen[static_cast<std::size_t>(id)]) return bad("page id given twice");
            pageSeen[static_cast<std::size_t>(id)] = true;
            font.pages[static_cast<std::size_t>(id)] = std::string(file->value);
        } else if (tag == "char") {
            BMFontGlyph g;
            int id = 0;
            if (!r.readInt(fields, "id", id, true) || !r.readInt(fields, "x", g.x, true) ||
                !r.readInt(fields, "y", g.y, true) || !r.readInt(fields, "width", g.width, true) ||
                !r.readInt(fields, "height", g.height, true) ||
                !r.readInt(fields, "xoffset", g.xOffset, false) ||
                !r.readInt(fields, "yoffset", g.yOffset, false) ||
                !r.readInt(fields, "xadvance", g.xAdvance, true) || !r.readInt(fields, "page", g.page, false))
                return std::nullopt;
            if (id < 0 || id > 0x10FFFF) return bad("char id is not a code point");
            if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.x + g.width > kMaxCoordinate ||
                g.y + g.height > kMaxCoordinate)
                return bad("char rectangle out of range");
            if (g.xOffset < -kMaxCoordinate || g.xOffset > kMaxCoordinate || g.yOffset < -kMaxCoordinate ||
                g.yOffset > kMaxCoordinate || g.xAdvance < -kMaxCoordinate || g.xAdvance > kMaxCoordinate)
                return bad("char offsets out of range");
            if (font.glyphs.size() >= kMaxGlyphs) return bad("too many chars");
            g.id = static_cast<std::uint32_t>(id);
            pendingGlyphs.push_back(g);
            glyphLines.push_back(lineNo);
            font.glyphs[g.id] = g;
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!r.readInt(fields, "first", first, true) || !r.readInt(fields, "second", second, true) ||
                !r.readInt(fields, "amount", amount, true))
                return std::nullopt;
            if (first < 0 || second < 0 || amount < -kMaxCoordinate || amount > kMaxCoordinate)
                return bad("kerning out of range");
            if (font.kernings.size() >= kMaxKernings) return bad("too many kernings");
            font.kernings[kerningKey(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second))] =
                amount;
        }
        // "chars count=" and "kernings count=" are only hints; other tags are ignored.
    }

    if (!haveCommon) return failWith("no \"common\" line");
    if (font.pages.empty()) return failWith("no \"page\" line");
    for (std::size_t i = 0; i < font.pages.size(); ++i)
        if (!pageSeen[i]) return failWith("page " + std::to_string(i) + " is missing");
    if (declaredPages >= 0 && static_cast<std::size_t>(declaredPages) != font.pages.size())
        return failWith("\"common\" declares " + std::to_string(declaredPages) + " pages but " +
                        std::to_string(font.pages.size()) + " are given");
    for (std::size_t i = 0; i < pendingGlyphs.size(); ++i) {
        const BMFontGlyph& g = pendingGlyphs[i];
        std::string where = "line " + std::to_string(glyphLines[i]) + ": ";
        if (g.page < 0 || static_cast<std::size_t>(g.page) >= font.pages.size())
            return failWith(where + "char on a page that does not exist");
        if (font.scaleW > 0 && font.scaleH > 0 &&
            (g.x + g.width > font.scaleW || g.y + g.height > font.scaleH))
            return failWith(where + "char lies outside its page");
    }
    if (font.glyphs.empty()) return failWith("no \"char\" line");
    return font;
}

}  // namespace engine
