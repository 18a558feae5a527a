/*
 * Bakes the printable ASCII characters of one font into a page picture and the matching BMFont
 * text. FontBaker::bake opens the font twice, plain and outlined, composites the two renderings of
 * each character and trims the result. The trimmed glyphs are packed onto shelves, kerning is
 * derived from measured text widths, and the description is formatted last because it needs the
 * final positions and page size. Each failure returns before page_ and fnt_ are touched, so a
 * failed bake leaves the previous result in place.
 */
#include "FontBaker.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace assetgen {
namespace {

// Both ends are included. All codes in the range are single bytes in UTF-8, so the kerning code
// can turn one into text with a plain char cast.
constexpr int kFirstChar = 32;
constexpr int kLastChar = 126;
// Pixels kept free between neighbouring glyphs and along the page border; the same number goes
// into the info line as spacing.
constexpr int kGap = 2;

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

// Copies a surface into an Image and leaves `s` to the caller to free. RGBA32 means the byte order
// R, G, B, A on any machine, which is the layout Image stores.
Image fromSurface(SDL_Surface* s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Rows are copied one by one because a surface row may be padded: pitch can be larger than w *
    // 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(img.pixel(0, y),
                    static_cast<uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

// One character on its way to the page. The image stays empty for a character without ink; such a
// glyph is not packed, but its advance is still written.
struct Glyph {
    int id = 0;
    Image image;  // trimmed composite
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0;
};

// Width of a whole string as SDL_ttf lays it out, kerning included, which is what the kerning
// measurement below relies on. A failed measurement counts as 0.
int textWidth(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

bool FontBaker::bake(const FontOptions& o, const std::string& pageFileName, std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    // The outline is a setting of the opened font, so two handles save switching it back and forth
    // for each glyph. All metrics and widths come from the plain one.
    FontPtr fill(TTF_OpenFont(o.fontPath.c_str(), o.pointSize));
    FontPtr edge(TTF_OpenFont(o.fontPath.c_str(), o.pointSize));
    if (!fill || !edge) {
        error = "cannot open font " + o.fontPath + ": " + TTF_GetError();
        return false;
    }
    TTF_SetFontOutline(edge.get(), o.outline);
    const int ascent = TTF_FontAscent(fill.get());
    // The outline adds its width above and below the line. With a font height of 60, an ascent of
    // 45 and an outline of 3, lineHeight is 66 and base is 48.
    const int lineHeight = TTF_FontHeight(fill.get()) + 2 * o.outline;
    const int base = ascent + o.outline;
    const int spacing = o.spacing < 0 ? o.outline : o.spacing;
    const SDL_Color white{255, 255, 255, 255};

    std::vector<Glyph> glyphs;
    for (int ch = kFirstChar; ch <= kLastChar; ++ch) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // A single missing character fails the whole bake, so a finished font covers the full
        // range.
        if (TTF_GlyphMetrics32(fill.get(), static_cast<Uint32>(ch), &minx, &maxx, &miny, &maxy, &advance) !=
            0) {
            error = "font has no glyph for " + std::to_string(ch);
            return false;
        }
        Glyph g;
        g.id = ch;
        g.xadvance = advance + spacing;
        // A space has no ink to render; it keeps an empty image and zero offsets and contributes
        // only its advance.
        if (ch != ' ') {
            SDL_Surface* fs = TTF_RenderGlyph32_Blended(fill.get(), static_cast<Uint32>(ch), white);
            SDL_Surface* es = TTF_RenderGlyph32_Blended(edge.get(), static_cast<Uint32>(ch), white);
            if (!fs || !es) {
                if (fs) SDL_FreeSurface(fs);
                if (es) SDL_FreeSurface(es);
                error = "cannot render glyph " + std::to_string(ch) + ": " + TTF_GetError();
                return false;
            }
            // The outline must be recoloured before the white glyph is blended in, as recolour
            // would otherwise paint over the white as well.
            Image composite = fromSurface(es);
            composite.recolour(o.outlineR, o.outlineG, o.outlineB);
            // SDL_ttf grows an outlined glyph by the outline on every side: the plain glyph sits
            // at (outline, outline) inside it, and its pen origin is left of any negative bearing.
            composite.blend(fromSurface(fs), o.outline, o.outline);
            SDL_FreeSurface(fs);
            SDL_FreeSurface(es);
            // Example: with outline 3 and minx -2 the pen sits at column 5 of the composite. If
            // the ink starts at column 0, xoffset becomes -5: two pixels of bearing plus three of
            // outline.
            const int penX = o.outline + std::max(0, -minx);
            PixelRect r = composite.opaqueBounds();
            if (r.w > 0) {
                g.image = composite.crop(r);
                g.xoffset = r.x - penX;
                g.yoffset = r.y;
            }
        }
        glyphs.push_back(std::move(g));
    }

    // Shelf packing, tallest glyphs first; ties in character order keep the page stable.
    std::vector<size_t> order;
    // Indices are sorted rather than the glyphs, so the char lines below still come out in
    // character order.
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (!glyphs[i].image.empty()) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return glyphs[a].image.height() > glyphs[b].image.height(); });
    int x = kGap, y = kGap, shelf = 0;
    for (size_t i : order) {
        Glyph& g = glyphs[i];
        // Starts a new shelf when the glyph and its right gap no longer fit. On a 512 page a glyph
        // 30 wide still fits at x = 480 (480 + 30 + 2 = 512), but at 481 it moves down to x = 2.
        if (x + g.image.width() + kGap > o.pageWidth) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.image.width() + kGap;
        shelf = std::max(shelf, g.image.height());
    }
    // The height doubles from 64 until the last shelf and its gap fit: content needing 130 rows
    // gets a page of 256.
    int pageHeight = 64;
    while (pageHeight < y + shelf + kGap) pageHeight *= 2;
    page_ = Image(o.pageWidth, pageHeight);
    for (const auto& g : glyphs)
        if (!g.image.empty()) page_.paste(g.image, g.x, g.y);

    // Kerning as HarfBuzz applies it, measured between two neutral "H"s so that ink overhang
    // cancels out: k(a,b) = W(HabH) - W(HaH) - W(HbH) + W(HH).
    struct Kerning {
        int first, second, amount;
    };
    std::vector<Kerning> kernings;
    // Example: with W(HH) = 60, W(HaH) = 90, W(HbH) = 88 and W(HabH) = 115, k is 115 - 90 - 88 +
    // 60 = -3. At point size 48 the limit is 8, so the pair is kept.
    const int wHH = textWidth(fill.get(), "HH");
    std::vector<int> wHxH(kLastChar + 1, 0);
    for (int c = kFirstChar; c <= kLastChar; ++c)
        wHxH[c] = textWidth(fill.get(), std::string("H") + char(c) + "H");
    // Pairs with a space are left out. The other 94 characters make 8836 pairs, and measuring the
    // HxH widths beforehand leaves one measurement per pair.
    for (int a = kFirstChar + 1; a <= kLastChar; ++a) {
        for (int b = kFirstChar + 1; b <= kLastChar; ++b) {
            int k =
                textWidth(fill.get(), std::string("H") + char(a) + char(b) + "H") - wHxH[a] - wHxH[b] + wHH;
            // Larger differences come from ligatures, which a bitmap font cannot express.
            if (k != 0 && std::abs(k) <= o.pointSize / 6) kernings.push_back({a, b, k});
        }
    }

    std::string& f = fnt_;
    f.clear();
    f += "info face=\"" + o.faceName + "\" size=" + std::to_string(o.pointSize) +
         " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" +
         std::to_string(kGap) + "," + std::to_string(kGap) + " outline=" + std::to_string(o.outline) + "\n";
    f += "common lineHeight=" + std::to_string(lineHeight) + " base=" + std::to_string(base) +
         " scaleW=" + std::to_string(page_.width()) + " scaleH=" + std::to_string(page_.height()) +
         " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    f += "page id=0 file=\"" + pageFileName + "\"\n";
    f += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (const auto& g : glyphs) {
        f += "char id=" + std::to_string(g.id) + " x=" + std::to_string(g.image.empty() ? 0 : g.x) +
             " y=" + std::to_string(g.image.empty() ? 0 : g.y) + " width=" + std::to_string(g.image.width()) +
             " height=" + std::to_string(g.image.height()) + " xoffset=" + std::to_string(g.xoffset) +
             " yoffset=" + std::to_string(g.yoffset) + " xadvance=" + std::to_string(g.xadvance) +
             " page=0 chnl=15\n";
    }
    f += "kernings count=" + std::to_string(kernings.size()) + "\n";
    for (const auto& k : kernings)
        f += "kerning first=" + std::to_string(k.first) + " second=" + std::to_string(k.second) +
             " amount=" + std::to_string(k.amount) + "\n";
    return true;
}

}  // namespace assetgen
