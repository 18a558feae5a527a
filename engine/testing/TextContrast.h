#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

struct SDL_Surface;

namespace engine {

class Node;

// How well each text on the screen stands out from what is behind it, measured on pictures of the
// frame: one drawn as the player sees it and one drawn without the text, so the pixels that differ
// are the text's and the second picture holds what lies behind them. Ratios are the contrast ratio
// of the web's accessibility guidelines, (L1 + 0.05) / (L2 + 0.05) of relative luminances.
//
// Our texts are bitmap glyphs with an outline. A text reads either as a shape against what is
// behind it (then its fill and its outline must both stand out from the background) or as a fill
// inside its outline, the outline being what the fill is read against. Its figure is the better
// of the two readings.
struct TextContrastReading {
    std::string text;                             // what it says
    std::string where;                            // the names of the nodes down to it, "root/title"
    float ratio = 0;                              // the figure: the better of the two readings
    float fill = 0, outline = 0, background = 0;  // relative luminances
    int pixels = 0;                               // of the text that show on the screen
};

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
float relativeLuminance(std::uint8_t r, std::uint8_t g, std::uint8_t b);
float contrastRatio(float luminanceA, float luminanceB);

// One text, from four RGBA32 pictures of the same size: the frame with it and without it, and the
// text alone over black and over white (which tell its own pixels from the edges it blends into
// what is behind). Only pixels inside `box` (in pixels, origin top-left) count. Nothing when too
// few of its pixels show to be read (covered, out of the screen or empty).
struct TextPictures {
    const SDL_Surface* with = nullptr;
    const SDL_Surface* without = nullptr;
    const SDL_Surface* aloneOnBlack = nullptr;
    const SDL_Surface* aloneOnWhite = nullptr;
};
std::optional<TextContrastReading> measureText(const TextPictures& pictures, const Rect& box);

// Every text that shows in the running scene and over it, measured at a picture of that size; with
// `within`, only the texts under that node (a dialog over a veiled scene, say). Texts whose boxes
// cross another's are drawn without one at a time; the others all at once.
std::vector<TextContrastReading> measureSceneTexts(const Node* within = nullptr, int width = 1920,
                                                   int height = 1080);

}  // namespace engine
