#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skelgen {

// A part of the drawing, cut to the pixels it covers.
struct PartImage {
    std::string id;
    int width = 0, height = 0;          // trimmed size in pixels
    float left = 0, top = 0;            // trimmed box's top-left corner, SVG coordinates
    std::vector<std::uint32_t> pixels;  // RGBA, row by row from the top
};

// Renders single parts of an SVG drawing with rsvg-convert: the drawing is rendered whole with
// every `class="part"` group hidden except the one asked for, so each part keeps its place and
// the effect of any style or transform around it.
class Rasterizer {
public:
    Rasterizer();
    ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    // `recolor` pairs replace colours in the drawing's text first. False and `error` on a fault;
    // a part that draws nothing is a fault too (a misspelt id).
    bool render(const std::string& svgText, const std::string& partId, float scale,
                const std::vector<std::pair<std::string, std::string>>& recolor, PartImage& out,
                std::string& error);

private:
    std::string dir_;
};

// Runs a program with arguments (no shell); false with its stderr in `error` on failure.
bool runProgram(const std::vector<std::string>& argv, std::string& error);

}  // namespace skelgen
