/*
 * Trims the transparent border off each frame, stores identical pictures once, packs them into a
 * single texture and describes the result as a property list. build does the packing and fills
 * placed_ and texture_; plist only turns those two into text, so it is meaningful only after build
 * has returned true. Frames keep their input order in placed_, while the pictures are packed in an
 * order of their own, and index tables inside build link the two.
 */
#include "SpriteSheet.h"

#include <algorithm>
#include <set>

#include "Expression.h"

namespace assetgen {
namespace {

// A horizontal strip of the sheet. Its height is set by the picture that opens it, and used is the
// x where the next one goes.
struct Shelf {
    int y = 0, height = 0, used = 0;
};

// Shelf packing of sizes in the given order into a sheet `width` wide; returns the height used or
// -1 when a picture is wider than the sheet.
int shelfPack(const std::vector<std::pair<int, int>>& sizes, int width,
              std::vector<std::pair<int, int>>& at) {
    at.assign(sizes.size(), {0, 0});
    std::vector<Shelf> shelves;
    int height = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Padding is added on the right and below only, so pictures get a gap between them while
        // the left and top edges of the sheet have none.
        int w = sizes[i].first + SpriteSheet::kPadding, h = sizes[i].second + SpriteSheet::kPadding;
        if (w > width) return -1;
        Shelf* fit = nullptr;
        // The first shelf with room wins, even if a later one was opened since. With padded sizes
        // 40x30, 30x20 and 20x10 in a width of 64, the second opens a shelf at y = 30, the third
        // returns to the first shelf at x = 40, and the height is 50.
        for (auto& s : shelves)
            if (s.used + w <= width && h <= s.height) {
                fit = &s;
                break;
            }
        if (!fit) {
            shelves.push_back({height, h, 0});
            height += h;
            // The pointer is taken after push_back, which may move the shelves in memory.
            fit = &shelves.back();
        }
        at[i] = {fit->used, fit->y};
        fit->used += w;
    }
    return height;
}

std::string rectText(const PixelRect& r) {
    return "{{" + std::to_string(r.x) + "," + std::to_string(r.y) + "},{" + std::to_string(r.w) + "," +
           std::to_string(r.h) + "}}";
}

// Works one character at a time, so the '&' of an entity just written is not escaped again.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

bool SpriteSheet::build(std::vector<SheetFrame> frames, std::string& error) {
    placed_.clear();
    std::set<std::string> names;
    std::vector<Image> unique;     // distinct trimmed pictures
    std::vector<size_t> uniqueOf;  // frame -> index into unique
    for (auto& f : frames) {
        // Names become the keys of the frames dictionary in plist, so they have to be unique.
        if (!names.insert(f.name).second) {
            error = "two frames named '" + f.name + "'";
            return false;
        }
        PixelRect r = f.image.opaqueBounds();
        // A fully transparent frame still needs a place: keep one transparent pixel.
        if (r.w == 0) r = {0, 0, 1, 1};
        Image trimmed = f.image.crop(r);
        PlacedFrame p;
        p.name = f.name;
        p.colorRect = r;
        p.sourceW = f.image.width();
        p.sourceH = f.image.height();
        placed_.push_back(p);
        // An index equal to unique.size() means no equal picture was found. Pictures are compared
        // after trimming, so frames that differ only in where the drawing sits share one copy and
        // keep their own colorRect.
        size_t idx = unique.size();
        for (size_t i = 0; i < unique.size(); ++i)
            if (unique[i] == trimmed) {
                idx = i;
                break;
            }
        if (idx == unique.size()) unique.push_back(std::move(trimmed));
        uniqueOf.push_back(idx);
    }

    // Tallest first packs shelves tightly; ties keep first-seen order, so the result is stable.
    std::vector<size_t> order(unique.size());
    // Indices are sorted instead of the pictures, because uniqueOf refers to positions in unique.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (unique[a].height() != unique[b].height()) return unique[a].height() > unique[b].height();
        return unique[a].width() > unique[b].width();
    });
    std::vector<std::pair<int, int>> sizes;
    // From here on, entry k of sizes and of bestAt belongs to picture order[k].
    for (size_t i : order) sizes.push_back({unique[i].width(), unique[i].height()});

    int bestWidth = -1, bestHeight = 0;
    long bestArea = 0;
    std::vector<std::pair<int, int>> bestAt, at;
    for (int width = 64; width <= kMaxSide; width *= 2) {
        int h = shelfPack(sizes, width, at);
        if (h < 0 || h > kMaxSide) continue;
        // Squarest sheet first (phones cap texture sides), then the smallest.
        long area = static_cast<long>(width) * h;
        // If width 64 packs to height 200, 128 to 100 and 256 to 50, the longer sides are 200, 128
        // and 256, so 128 is chosen.
        int side = std::max(width, h), bestSide = std::max(bestWidth, bestHeight);
        if (bestWidth < 0 || side < bestSide || (side == bestSide && area < bestArea)) {
            bestWidth = width;
            bestHeight = h;
            bestArea = area;
            bestAt = at;
        }
    }
    if (bestWidth < 0) {
        error = "the frames do not fit a " + std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) +
                " sheet";
        return false;
    }
    // The sheet is trimmed to what was used: its width to the widest shelf, its height as packed.
    int usedWidth = 0;
    // The picture's own width is used here, which leaves out the padding after the last picture of
    // a shelf.
    for (size_t k = 0; k < order.size(); ++k)
        usedWidth = std::max(usedWidth, bestAt[k].first + sizes[k].first);
    texture_ = Image(usedWidth, std::max(1, bestHeight - kPadding));
    std::vector<PixelRect> where(unique.size());
    for (size_t k = 0; k < order.size(); ++k) {
        size_t i = order[k];
        texture_.paste(unique[i], bestAt[k].first, bestAt[k].second);
        where[i] = {bestAt[k].first, bestAt[k].second, unique[i].width(), unique[i].height()};
    }
    // Frames that share a picture receive the same rectangle.
    for (size_t f = 0; f < placed_.size(); ++f) placed_[f].frame = where[uniqueOf[f]];
    return true;
}

std::string SpriteSheet::plist(const std::string& textureFileName) const {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out +=
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    out += "<plist version=\"1.0\">\n<dict>\n";
    out += "    <key>frames</key>\n    <dict>\n";
    for (const auto& p : placed_) {
        // Offset: from the source's centre to the trimmed part's centre, x right and y up.
        double ox = (p.colorRect.x + p.colorRect.w * 0.5) - p.sourceW * 0.5;
        // Image rows count downwards, so y is subtracted the other way round. A 100x100 source
        // trimmed to 40x40 at (10, 20) has its centre at (30, 40), which gives the offset
        // {-20,10}.
        double oy = p.sourceH * 0.5 - (p.colorRect.y + p.colorRect.h * 0.5);
        out += "        <key>" + xmlEscape(p.name) + "</key>\n        <dict>\n";
        out += "            <key>frame</key>\n            <string>" + rectText(p.frame) + "</string>\n";
        out += "            <key>offset</key>\n            <string>{" + formatNumber(ox) + "," +
               formatNumber(oy) + "}</string>\n";
        // build never turns a picture to make it fit, so this is constant.
        out += "            <key>rotated</key>\n            <false/>\n";
        out += "            <key>sourceColorRect</key>\n            <string>" + rectText(p.colorRect) +
               "</string>\n";
        out += "            <key>sourceSize</key>\n            <string>{" + std::to_string(p.sourceW) + "," +
               std::to_string(p.sourceH) + "}</string>\n";
        out += "        </dict>\n";
    }
    out += "    </dict>\n";
    out += "    <key>metadata</key>\n    <dict>\n";
    out += "        <key>format</key>\n        <integer>2</integer>\n";
    out += "        <key>realTextureFileName</key>\n        <string>" + xmlEscape(textureFileName) +
           "</string>\n";
    out += "        <key>size</key>\n        <string>{" + std::to_string(texture_.width()) + "," +
           std::to_string(texture_.height()) + "}</string>\n";
    out +=
        "        <key>textureFileName</key>\n        <string>" + xmlEscape(textureFileName) + "</string>\n";
    out += "    </dict>\n</dict>\n</plist>\n";
    return out;
}

}  // namespace assetgen
