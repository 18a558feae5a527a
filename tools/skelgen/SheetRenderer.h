#pragma once

#include <string>
#include <vector>

namespace skelgen {

// One row of the contact sheet: a skeleton (found through the engine's search paths), the skin to
// show, its scale in the game and its hit box (drawn as a thin frame, to check the picture fits).
struct SheetRow {
    std::string name, skin;
    float scale = 1;
    float boxWidth = 0, boxHeight = 0;
};

// Draws every row in the set-up pose, twice mid-walk, wound up and striking, and fallen, through
// the engine's offscreen renderer, and writes the picture as PNG.
bool renderSheet(const std::vector<SheetRow>& rows, const std::string& pngPath, std::string& error);

}  // namespace skelgen
