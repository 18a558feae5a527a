/*
 * Checks the contrast measurement on small painted pictures, so the expected figures do not depend
 * on a font. Each scene holds the same glyph in four settings: on its real background, that
 * background alone, on black and on white. The last two tell solid pixels from blended ones,
 * because a fully covered pixel looks the same on both. The tests vary the colours, the opacity
 * and the measured box, and compare the reading with known ratios and pixel counts.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/testing/TextContrast.h"

using namespace engine;

namespace {

// SDL allocates its surfaces itself, so they have to go back through SDL_FreeSurface and not
// through delete.
struct Free {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Picture = std::unique_ptr<SDL_Surface, Free>;

struct Rgb {
    Uint8 r, g, b;
};

Picture filled(Rgb c) {
    Picture p(SDL_CreateRGBSurfaceWithFormat(0, 24, 12, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(p.get(), nullptr, SDL_MapRGBA(p->format, c.r, c.g, c.b, 255));
    return p;
}

// A "glyph" of 16 x 8 pixels at (4, 2): a two-pixel outline around its fill, and one pixel of edge
// around it all that is half the text and half what is behind.
void drawGlyph(SDL_Surface* s, Rgb fill, Rgb outline, Rgb behind, float opacity = 1) {
    // A share t of a over b: 1 gives a, 0 gives b. The cast cuts off fractions, so half of 255
    // becomes 127.
    auto mix = [&](Rgb a, Rgb b, float t) {
        return SDL_MapRGBA(s->format, static_cast<Uint8>(a.r * t + b.r * (1 - t)),
                           static_cast<Uint8>(a.g * t + b.g * (1 - t)),
                           static_cast<Uint8>(a.b * t + b.b * (1 - t)), 255);
    };
    // The three rectangles lie inside one another and are painted from the outside in, each
    // covering the middle of the last. The ring is 16 x 8 and the core 12 x 4, which leaves two
    // pixels of outline on every side.
    SDL_Rect edge{3, 1, 18, 10}, ring{4, 2, 16, 8}, core{6, 4, 12, 4};
    SDL_FillRect(s, &edge, mix(outline, behind, 0.5f * opacity));
    SDL_FillRect(s, &ring, mix(outline, behind, opacity));
    SDL_FillRect(s, &core, mix(fill, behind, opacity));
}

struct Scene {
    Picture with, without, onBlack, onWhite;
};

// The second picture stays unpainted as the view without text. The other three get the same glyph
// at the same opacity, each blended with its own background.
Scene sceneOf(Rgb fill, Rgb outline, Rgb behind, float opacity = 1) {
    Scene s{filled(behind), filled(behind), filled({0, 0, 0}), filled({255, 255, 255})};
    drawGlyph(s.with.get(), fill, outline, behind, opacity);
    drawGlyph(s.onBlack.get(), fill, outline, {0, 0, 0}, opacity);
    drawGlyph(s.onWhite.get(), fill, outline, {255, 255, 255}, opacity);
    return s;
}

// The default box takes in the whole 24 x 12 picture. The surfaces are only lent, and the scene
// still frees them.
std::optional<TextContrastReading> measure(const Scene& s, Rect box = {0, 0, 24, 12}) {
    return measureText({s.with.get(), s.without.get(), s.onBlack.get(), s.onWhite.get()}, box);
}

TEST(TextContrast, LuminanceAndRatioAreTheGuidelinesOwn) {
    EXPECT_FLOAT_EQ(relativeLuminance(0, 0, 0), 0);
    EXPECT_NEAR(relativeLuminance(255, 255, 255), 1, 1e-6);
    EXPECT_NEAR(relativeLuminance(255, 0, 0), 0.2126, 1e-4);
    // The ratio adds 0.05 to both luminances: 1.05 / 0.05 = 21, the highest possible.
    EXPECT_NEAR(contrastRatio(1, 0), 21, 1e-4);
    EXPECT_NEAR(contrastRatio(0.2126f, 1), contrastRatio(1, 0.2126f), 1e-6);
    // #777 on white: the guidelines' own example of just under 4.5.
    EXPECT_NEAR(contrastRatio(relativeLuminance(0x77, 0x77, 0x77), 1), 4.48, 0.01);
}

// The figure is the better of reading the text as a shape against the background (fill and
// outline both stand out) and reading its fill inside its outline; the blended edge is left out.
TEST(TextContrast, ATextReadsAsAShapeOrAsAFillInItsOutline) {
    struct Case {
        const char* what;
        Rgb fill, outline, behind;
        // The bounds show which reading wins. White on mid grey alone gives about 4, so 21 can
        // only come from the fill against its black outline; on parchment the dark shape against
        // the page has to supply the figure.
        float least, most;
    } cases[] = {
        {"white in black, on a mid grey", {255, 255, 255}, {0, 0, 0}, {128, 128, 128}, 20.9f, 21.1f},
        {"dark brown in black, on parchment", {74, 26, 12}, {20, 10, 5}, {245, 230, 200}, 10, 15},
        {"dark red in black, on red: neither reading works", {74, 0, 0}, {10, 0, 0}, {230, 0, 0}, 1, 4},
        {"a light fill in a light outline, on a light page",
         {250, 250, 250},
         {230, 230, 230},
         {240, 240, 240},
         1,
         1.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = measure(sceneOf(c.fill, c.outline, c.behind));
        ASSERT_TRUE(r.has_value());
        EXPECT_GE(r->ratio, c.least);
        EXPECT_LE(r->ratio, c.most);
        EXPECT_EQ(r->pixels, 16 * 8) << "the glyph's own pixels, not its blended edge";
        EXPECT_NEAR(r->background, relativeLuminance(c.behind.r, c.behind.g, c.behind.b), 1e-4);
    }
}

TEST(TextContrast, AFadedTextIsMeasuredAsItShows) {
    auto solid = measure(sceneOf({255, 255, 255}, {0, 0, 0}, {128, 128, 128}));
    auto faded = measure(sceneOf({255, 255, 255}, {0, 0, 0}, {128, 128, 128}, 0.4f));
    ASSERT_TRUE(solid && faded);
    // At 0.4 every glyph pixel is a blend, yet all 128 must still count and not be dropped as
    // edge.
    EXPECT_EQ(faded->pixels, solid->pixels);
    // White becomes 178 and black 76 over the grey of 128, so the ratio falls from 21 to about 4,
    // below the limit of 7.
    EXPECT_LT(faded->ratio, solid->ratio / 3);
}

TEST(TextContrast, ATextThatDoesNotShowIsNotMeasured) {
    Scene covered = sceneOf({255, 255, 255}, {0, 0, 0}, {128, 128, 128});
    // Both pictures are opaque, so the copy replaces every pixel and the text leaves no difference
    // between them, though it is still there on black and on white.
    SDL_BlitSurface(covered.without.get(), nullptr, covered.with.get(), nullptr);  // something over it
    EXPECT_FALSE(measure(covered).has_value());
    Scene shown = sceneOf({255, 255, 255}, {0, 0, 0}, {128, 128, 128});
    EXPECT_FALSE(measure(shown, {30, 0, 10, 10}).has_value()) << "a box off the picture";
    // The glyph spans columns 4 to 19 and the box ends after column 11, so 8 of its 16 columns are
    // inside.
    EXPECT_TRUE(measure(shown, {0, 0, 12, 12}).has_value()) << "half of it is enough";
}

}  // namespace
