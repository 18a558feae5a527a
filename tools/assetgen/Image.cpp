/*
 * Implements the picture operations on one vector of R, G, B, A bytes: trimming, copying,
 * compositing and file access through SDL_image. Loading converts whatever the decoder returns to
 * this layout, and both save methods go back through a temporary surface. Blending and flattening
 * use integers only, so equal input gives equal bytes. paste and blend clip at the borders,
 * whereas crop and pixel expect coordinates inside the picture.
 */
#include "Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>

namespace assetgen {

// A new picture is all zero bytes, that is, fully transparent. The cast makes the whole size
// calculation run in size_t instead of int.
Image::Image(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0) {}

PixelRect Image::opaqueBounds() const {
    // The bounds start out inverted, so the first visible pixel sets all four. maxX still being -1
    // afterwards means there was none.
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (pixel(x, y)[3] == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return {};
    // Both ends are included, hence the + 1: columns 3 to 7 are 5 wide.
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// The rectangle must lie inside the picture, as nothing is clipped here; one from opaqueBounds of
// the same picture does.
Image Image::crop(const PixelRect& r) const {
    Image out(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
        std::memcpy(out.pixel(0, y), pixel(r.x, r.y + y), static_cast<size_t>(r.w) * 4);
    return out;
}

// Alpha is copied along with the colour, so transparent source pixels erase what lies beneath.
// Parts outside this picture are skipped.
void Image::paste(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < src.width(); ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            std::memcpy(pixel(dx, dy), src.pixel(sx, sy), 4);
        }
    }
}

void Image::blend(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < src.width(); ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            const uint8_t* s = src.pixel(sx, sy);
            uint8_t* d = pixel(dx, dy);
            // Integer "over" in units of 255*255, so the result never depends on float rounding.
            int sa = s[3], da = d[3];
            // Example: sa = 128 over da = 255 gives 32640 + 32385 = 65025, which is 255 * 255 and
            // so ends as alpha 255. A source colour of 200 over 0 then becomes 6528000 / 65025,
            // rounded to 100.
            int outA = sa * 255 + da * (255 - sa);  // alpha * 255
            // Both pixels are fully transparent; without this branch the colour step would divide
            // by zero.
            if (outA == 0) {
                std::memset(d, 0, 4);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // Each colour is weighted by its own alpha, as straight alpha requires. The sum is
                // at most 255 * outA, about 16.6 million, and fits an int.
                int num = s[c] * sa * 255 + d[c] * da * (255 - sa);
                d[c] = static_cast<uint8_t>((num + outA / 2) / outA);
            }
            d[3] = static_cast<uint8_t>((outA + 127) / 255);
        }
    }
}

void Image::recolour(uint8_t r, uint8_t g, uint8_t b) {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = r;
        pixels_[i + 1] = g;
        pixels_[i + 2] = b;
    }
}

void Image::flattenOnto(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bg[3] = {r, g, b};
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        // Adding 127 before the division rounds to the nearest value: black at alpha 128 over
        // white gives (0 + 32385 + 127) / 255 = 127.
        int a = pixels_[i + 3];
        for (int c = 0; c < 3; ++c)
            pixels_[i + c] = static_cast<uint8_t>((pixels_[i + c] * a + bg[c] * (255 - a) + 127) / 255);
        pixels_[i + 3] = 255;
    }
}

// The current picture is replaced only after decoding and conversion have both succeeded, so a
// failed load leaves it as it was.
bool Image::loadPng(const std::string& path, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = "cannot read " + path + ": " + IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = "cannot convert " + path + ": " + SDL_GetError();
        return false;
    }
    *this = Image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(pixel(0, y), static_cast<uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // Fully transparent pixels carry no colour; zero them so equal pictures are equal bytes.
    for (size_t i = 0; i < pixels_.size(); i += 4)
        if (pixels_[i + 3] == 0) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 0;
    return true;
}

namespace {

// Copies the picture into a new surface that the caller must free. Returns null and fills `error`
// when none can be made.
SDL_Surface* surfaceOf(const Image& img, std::string& error) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.width(), img.height(), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = std::string("cannot make a surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_LockSurface(s);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, img.pixel(0, y),
                    static_cast<size_t>(img.width()) * 4);
    SDL_UnlockSurface(s);
    return s;
}

}  // namespace

bool Image::savePng(const std::string& path, std::string& error) const {
    SDL_Surface* s = surfaceOf(*this, error);
    if (!s) return false;
    int rc = IMG_SavePNG(s, path.c_str());
    // Freed before the result is examined, so a failed write releases the surface too.
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

bool Image::saveJpeg(const std::string& path, int quality, std::string& error) const {
    // Flattening changes the pixels, so it works on a copy and this picture keeps its alpha.
    // Transparent areas turn white in the JPEG.
    Image flat = *this;
    flat.flattenOnto(255, 255, 255);
    SDL_Surface* s = surfaceOf(flat, error);
    if (!s) return false;
    int rc = IMG_SaveJPG(s, path.c_str(), quality);
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace assetgen
