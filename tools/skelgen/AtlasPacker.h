#pragma once

#include <string>
#include <vector>

namespace skelgen {

struct PackItem {
    std::string name;
    int width = 0, height = 0;
    int x = 0, y = 0;  // filled by pack
};

// Shelf packing into one page: tallest pictures first, rows left to right, `padding` clear pixels
// around each so linear filtering never reads a neighbour. Tries power-of-two widths and keeps the
// smallest page. The result depends only on the items, so the output is the same every run.
bool packAtlas(std::vector<PackItem>& items, int padding, int maxSide, int& pageWidth, int& pageHeight);

}  // namespace skelgen
