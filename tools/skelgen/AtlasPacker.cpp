/*
 * Packs named rectangles into one page by trying widths of 64, 128 and so on up to maxSide. For
 * each width shelve writes a full set of positions into the items while measuring the height used,
 * and packAtlas remembers the best page. The caller's vector is left sorted in packing order, and
 * the page size is set only on success.
 */
#include "AtlasPacker.h"

#include <algorithm>
#include <cstdlib>

namespace skelgen {

namespace {

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// Places the items (already in order) in rows of the given width; returns the used height or -1.
int shelve(std::vector<PackItem>& items, int width, int padding) {
    int x = padding, y = padding, rowHeight = 0;
    for (auto& it : items) {
        if (it.width + 2 * padding > width) return -1;
        // With width 64 and padding 2, two 30x20 items do not share a row: 34 + 30 + 2 is 66, so
        // the second goes to x 2, y 24.
        if (x + it.width + padding > width) {
            x = padding;
            y += rowHeight + padding;
            rowHeight = 0;
        }
        it.x = x;
        it.y = y;
        x += it.width + padding;
        rowHeight = std::max(rowHeight, it.height);
    }
    return y + rowHeight + padding;
}

}  // namespace

bool packAtlas(std::vector<PackItem>& items, int padding, int maxSide, int& pageWidth, int& pageHeight) {
    std::sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) {
        if (a.height != b.height) return a.height > b.height;
        if (a.width != b.width) return a.width > b.width;
        return a.name < b.name;
    });
    long long bestArea = -1;
    int bestW = 0, bestH = 0;
    for (int w = 64; w <= maxSide; w *= 2) {
        int used = shelve(items, w, padding);
        if (used < 0) continue;
        int h = nextPowerOfTwo(used);
        if (h > maxSide) continue;
        long long area = static_cast<long long>(w) * h;
        // Prefer the smaller page, then the squarer one.
        if (bestArea < 0 || area < bestArea ||
            (area == bestArea && std::abs(w - h) < std::abs(bestW - bestH))) {
            bestArea = area;
            bestW = w;
            bestH = h;
        }
    }
    if (bestArea < 0) return false;
    pageWidth = bestW;
    pageHeight = bestH;
    // Later trials overwrote the positions, so the winning width is laid out again.
    shelve(items, bestW, padding);
    return true;
}

}  // namespace skelgen
