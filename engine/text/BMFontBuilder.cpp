/*
 * Collects one font from any of the file forms, checking values as they arrive and the links
 * between records at the end. The calls for each kind of record fill font_, and those that check
 * return false on a bad value. Records may come in any order, so page counts, the pages chars
 * refer to and the page bounds are compared only in finish, which moves the font out and must be
 * the last call. applyRecord serves forms with named text fields by turning a tag and its fields
 * into the same calls that the binary reader makes directly.
 */
#include "engine/text/BMFontBuilder.h"

#include <charconv>

namespace engine::bmfont_detail {
namespace {

constexpr int kMaxCoordinate = BMFontData::kMaxCoordinate;

std::uint64_t kerningKey(std::uint32_t first, std::uint32_t second) {
    // The cast must come before the shift, as shifting a 32-bit value by 32 is undefined. The
    // first id fills the upper half, so (65, 86) and (86, 65) get different keys.
    return (static_cast<std::uint64_t>(first) << 32) | second;
}

bool inRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

}  // namespace

// Names a record as the reader of the file would see it: "common" becomes "common" line, <common>
// element or common block, depending on the form.
std::string BMFontBuilder::piece(const char* name) const {
    switch (form_) {
        case BMFontData::Form::Text: return "\"" + std::string(name) + "\" line";
        case BMFontData::Form::Xml: return "<" + std::string(name) + "> element";
        case BMFontData::Form::Binary: return std::string(name) + " block";
    }
    return name;
}

std::string BMFontBuilder::located(const std::string& where, const std::string& what) const {
    return std::string(BMFontData::formName(form_)) + ", " + where + ": " + what;
}

// Nothing is checked here: a negative size is kept, and a second call replaces the first.
void BMFontBuilder::info(std::string face, int size) {
    font_.face = std::move(face);
    font_.size = size;
}

bool BMFontBuilder::common(const CommonFields& c) {
    if (haveCommon_) return fail("a second " + piece("common"));
    haveCommon_ = true;
    if (!inRange(c.lineHeight, 1, kMaxCoordinate))
        return fail("\"lineHeight\" must be between 1 and " + std::to_string(kMaxCoordinate));
    // Zero is allowed for either side; finish then leaves out the check of chars against the page
    // bounds.
    if (!inRange(c.scaleW, 0, kMaxCoordinate) || !inRange(c.scaleH, 0, kMaxCoordinate))
        return fail("page size out of range");
    // No lower limit, because applyRecord passes -1 when the file gives no page count.
    if (c.pages > BMFontData::kMaxPages)
        return fail("more than " + std::to_string(BMFontData::kMaxPages) + " pages");
    if (c.packed != 0 && c.packed != 1) return fail("\"packed\" must be 0 or 1");
    for (int v : {c.alpha, c.red, c.green, c.blue})
        if (!inRange(v, 0, 4))
            return fail("a channel field must be 0 to 4 (glyph, outline, both, zero, one)");
    font_.lineHeight = c.lineHeight;
    font_.base = c.base;
    font_.scaleW = c.scaleW;
    font_.scaleH = c.scaleH;
    font_.packed = c.packed == 1;
    font_.alphaChannel = c.alpha;
    font_.redChannel = c.red;
    font_.greenChannel = c.green;
    font_.blueChannel = c.blue;
    declaredPages_ = c.pages;
    return true;
}

bool BMFontBuilder::page(int id, std::string_view file) {
    if (file.empty()) return fail("page without a \"file\"");
    if (id < 0 || id >= BMFontData::kMaxPages) return fail("page id out of range");
    // Pages live beside the font; a path that climbs out of its folder is refused.
    if (file.front() == '/' || file.find("..") != std::string_view::npos)
        return fail("page file must be a name beside the font");
    const auto index = static_cast<std::size_t>(id);
    // Both vectors grow together to the highest id so far, and the id check above bounds that
    // growth. Page 2 on its own makes three entries, with 0 and 1 unseen until they are given or
    // finish reports them.
    if (index >= font_.pages.size()) {
        font_.pages.resize(index + 1);
        pageSeen_.resize(index + 1, false);
    }
    if (pageSeen_[index]) return fail("page id given twice");
    pageSeen_[index] = true;
    font_.pages[index] = std::string(file);
    return true;
}

bool BMFontBuilder::glyph(std::int64_t id, BMFontGlyph g, std::string where) {
    if (id < 0 || id > 0x10FFFF) return fail("char id is not a code point");
    // The sums cannot overflow an int: the binary reader passes 16-bit values and applyRecord at
    // most 2^24.
    if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.x + g.width > kMaxCoordinate ||
        g.y + g.height > kMaxCoordinate)
        return fail("char rectangle out of range");
    if (!inRange(g.xOffset, -kMaxCoordinate, kMaxCoordinate) ||
        !inRange(g.yOffset, -kMaxCoordinate, kMaxCoordinate) ||
        !inRange(g.xAdvance, -kMaxCoordinate, kMaxCoordinate))
        return fail("char offsets out of range");
    if (!inRange(g.channel, 0, 15))
        return fail("\"chnl\" must be 0 to 15 (bits: 1 blue, 2 green, 4 red, 8 alpha)");
    if (font_.glyphs.size() >= BMFontData::kMaxGlyphs) return fail("too many chars");
    // The id was checked against 0x10FFFF, so the cast loses nothing. A repeated id replaces the
    // earlier glyph.
    g.id = static_cast<std::uint32_t>(id);
    font_.glyphs[g.id] = g;
    // Entry i here belongs to entry i of glyphPlaces_, so the two must always be extended
    // together; finish uses them to say where a bad char stands.
    glyphOrder_.push_back(g.id);
    glyphPlaces_.push_back(std::move(where));
    return true;
}

// A repeated pair replaces its amount. Whether the font has glyphs for the two ids is not checked,
// here or in finish.
bool BMFontBuilder::kerning(std::int64_t first, std::int64_t second, int amount) {
    if (first < 0 || second < 0 || first > 0x10FFFF || second > 0x10FFFF ||
        !inRange(amount, -kMaxCoordinate, kMaxCoordinate))
        return fail("kerning out of range");
    if (font_.kernings.size() >= BMFontData::kMaxKernings) return fail("too many kernings");
    font_.kernings[kerningKey(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second))] =
        amount;
    return true;
}

std::optional<BMFontData> BMFontBuilder::finish(std::string& error) {
    const std::string form = BMFontData::formName(form_);
    auto failWith = [&](const std::string& what) -> std::optional<BMFontData> {
        error = what;
        return std::nullopt;
    };
    if (!haveCommon_) return failWith(form + " is read; this file's " + piece("common") + " is missing");
    if (font_.pages.empty()) return failWith(form + " is read; this file has no " + piece("page"));
    // Finds gaps in the numbering: with pages 0 and 2 given, the vector has three entries and page
    // 1 is reported.
    for (std::size_t i = 0; i < font_.pages.size(); ++i)
        if (!pageSeen_[i]) return failWith(form + ": page " + std::to_string(i) + " is missing");
    // A negative count means that none was declared, so there is nothing to compare.
    if (declaredPages_ >= 0 && static_cast<std::size_t>(declaredPages_) != font_.pages.size())
        return failWith(form + ": " + piece("common") + " declares " + std::to_string(declaredPages_) +
                        " pages but " + std::to_string(font_.pages.size()) + " are given");
    // Follows the order of arrival, so the first bad char in the file is the one reported.
    for (std::size_t i = 0; i < glyphOrder_.size(); ++i) {
        const BMFontGlyph& g = font_.glyphs[glyphOrder_[i]];
        if (g.page < 0 || static_cast<std::size_t>(g.page) >= font_.pages.size())
            return failWith(located(glyphPlaces_[i], "char on a page that does not exist"));
        // On a page 256 wide, a char at x 250 with width 10 ends at 260 and is refused; one that
        // ends at exactly 256 fits.
        if (font_.scaleW > 0 && font_.scaleH > 0 &&
            (g.x + g.width > font_.scaleW || g.y + g.height > font_.scaleH))
            return failWith(located(glyphPlaces_[i], "char lies outside its page"));
    }
    if (font_.glyphs.empty()) return failWith(form + " is read; this file has no " + piece("char"));
    // font_ is a member, so without the move it would be copied.
    return std::move(font_);
}

namespace {

// The first match wins when a key is repeated. The pointer is into `fields` and holds only while
// that vector stays unchanged.
const Field* findField(const std::vector<Field>& fields, std::string_view key) {
    for (const Field& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

// An integer field; a missing one gives `fallback` unless it is required.
bool readInt(const std::vector<Field>& fields, std::string_view key, std::int64_t& out, bool required,
             std::int64_t fallback, std::string& what) {
    const Field* f = findField(fields, key);
    if (!f) {
        if (required) {
            what = "missing \"" + std::string(key) + "\"";
            return false;
        }
        out = fallback;
        return true;
    }
    long long v = 0;
    const char* b = f->value.data();
    const char* e = b + f->value.size();
    // from_chars takes a minus sign but no plus sign or leading space. The ptr test refuses
    // trailing text such as "12px", and a number too large for long long ends up in the same
    // error.
    auto [ptr, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || ptr != e || f->value.empty()) {
        what = "\"" + std::string(key) + "\" is not an integer";
        return false;
    }
    // The limit of 2^24, or 16777216, either way lets `field` in applyRecord narrow to int without
    // loss.
    if (v < -(1 << 24) || v > (1 << 24)) {
        what = "\"" + std::string(key) + "\" is out of range";
        return false;
    }
    out = v;
    return true;
}

}  // namespace

bool applyRecord(std::string_view tag, const std::vector<Field>& fields, const std::string& where,
                 BMFontBuilder& b, bool& known) {
    std::string what;
    // On failure `what` holds the reason. The callers chain these with ||, so they stop at the
    // first bad field and its reason is the one passed on by `bad`.
    auto field = [&](const char* key, int& out, bool required, int fallback = 0) {
        std::int64_t v = 0;
        if (!readInt(fields, key, v, required, fallback, what)) return false;
        out = static_cast<int>(v);
        return true;
    };
    auto bad = [&]() {
        b.fail(what);
        return false;
    };
    known = true;
    if (tag == "info") {
        int size = 0;
        if (!field("size", size, false)) return bad();
        const Field* face = findField(fields, "face");
        b.info(face ? std::string(face->value) : std::string(), size);
        return true;
    }
    if (tag == "common") {
        CommonFields c;
        // Only lineHeight is required. The fallback of -1 for pages lets finish tell a count that
        // was not given from a declared 0.
        if (!field("lineHeight", c.lineHeight, true) || !field("base", c.base, false) ||
            !field("scaleW", c.scaleW, false) || !field("scaleH", c.scaleH, false) ||
            !field("pages", c.pages, false, -1) || !field("packed", c.packed, false) ||
            !field("alphaChnl", c.alpha, false) || !field("redChnl", c.red, false) ||
            !field("greenChnl", c.green, false) || !field("blueChnl", c.blue, false))
            return bad();
        return b.common(c);
    }
    if (tag == "page") {
        int id = 0;
        if (!field("id", id, true)) return bad();
        const Field* file = findField(fields, "file");
        // A missing "file" goes on as an empty view, which page refuses with a message of its own.
        return b.page(id, file ? file->value : std::string_view());
    }
    if (tag == "char") {
        BMFontGlyph g;
        std::int64_t id = 0;
        // The id is read straight into 64 bits, as glyph does the code point check. A missing
        // "chnl" becomes 15, the sum of the bits 1, 2, 4 and 8, so all four channels; missing
        // offsets become 0.
        if (!readInt(fields, "id", id, true, 0, what) || !field("x", g.x, true) || !field("y", g.y, true) ||
            !field("width", g.width, true) || !field("height", g.height, true) ||
            !field("xoffset", g.xOffset, false) || !field("yoffset", g.yOffset, false) ||
            !field("xadvance", g.xAdvance, true) || !field("page", g.page, false) ||
            !field("chnl", g.channel, false, 15))
            return bad();
        return b.glyph(id, g, where);
    }
    if (tag == "kerning") {
        std::int64_t first = 0, second = 0;
        int amount = 0;
        if (!readInt(fields, "first", first, true, 0, what) ||
            !readInt(fields, "second", second, true, 0, what) || !field("amount", amount, true))
            return bad();
        return b.kerning(first, second, amount);
    }
    // "chars count=" and "kernings count=" are only hints; other tags are not ours.
    known = tag == "chars" || tag == "kernings";
    // Unknown tags succeed as well, with `known` false and nothing stored, so what to do about
    // them is up to the caller.
    return true;
}

}  // namespace engine::bmfont_detail
