#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// A straight-alpha RGBA picture in memory, rows top to bottom. The one picture type of the tool:
// rasterised SVGs are read into it, sheets and font pages are composed in it and written from it.
class Image {
public:
    Image() = default;
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    uint8_t* pixel(int x, int y) { return &pixels_[(static_cast<size_t>(y) * width_ + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &pixels_[(static_cast<size_t>(y) * width_ + x) * 4]; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // The smallest rectangle holding every pixel whose alpha is not 0; an empty rectangle for a
    // fully transparent picture.
    PixelRect opaqueBounds() const;
    Image crop(const PixelRect& r) const;
    // Copies `src` with its top-left corner at (x, y), replacing what was there.
    void paste(const Image& src, int x, int y);
    // Composites `src` over this picture ("source over", straight alpha).
    void blend(const Image& src, int x, int y);
    // Every pixel's colour replaced by `rgb`, alpha kept: a glyph coverage map becomes an outline.
    void recolour(uint8_t r, uint8_t g, uint8_t b);
    // Composites the picture over an opaque colour, for formats without alpha (JPEG).
    void flattenOnto(uint8_t r, uint8_t g, uint8_t b);

    bool operator==(const Image& other) const {
        return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
    }

    bool loadPng(const std::string& path, std::string& error);
    bool savePng(const std::string& path, std::string& error) const;
    bool saveJpeg(const std::string& path, int quality, std::string& error) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace assetgen
