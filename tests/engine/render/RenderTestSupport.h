/*
 * Helpers for the render tests: they build surfaces pixel by pixel, read pixels back and keep
 * files in a throwaway folder. Surfaces are RGBA32, with rows counted from the top. Whoever calls
 * makeSurface() or solidSurface() owns the result, while the image writers of TempAssets free what
 * they are given, so a new surface can be passed straight to a writer but not used afterwards.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/FileUtils.h"

namespace rendertest {

// An RGBA32 surface whose pixels come from `pixel(x, y)` (y down, as stored).
inline SDL_Surface* makeSurface(int w, int h, const std::function<engine::Color4B(int, int)>& pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, which is in bytes and may be more than w * 4.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            engine::Color4B c = pixel(x, y);
            // RGBA32 means this byte order in memory on any machine, so no masks or shifts are
            // needed.
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    return s;
}

inline SDL_Surface* solidSurface(int w, int h, engine::Color4B c) {
    return makeSurface(w, h, [c](int, int) { return c; });
}

// The pixel at (x, y) of an RGBA32 surface, y down.
inline engine::Color4B pixelAt(SDL_Surface* s, int x, int y) {
    // Nothing is checked here: x and y must lie inside the surface, and it must have four bytes
    // per pixel.
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A fresh folder that is the only asset search path while the fixture lives.
class TempAssets {
public:
    TempAssets() {
        static int serial = 0;
        // The process id keeps test programs running side by side apart, and the counter keeps
        // folders within one program apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("kobar-render-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(dir_);
        // The old paths must be read before they are replaced, since the destructor puts them
        // back.
        saved_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths({dir_.string()});
    }
    ~TempAssets() {
        engine::FileUtils::getInstance().setSearchPaths(saved_);
        std::error_code ec;
        // With an error code a failed removal does not throw, which would end the program from a
        // destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy would remove the folder and restore the paths a second time.
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void writeText(const std::string& name, const std::string& text) const {
        // The name may hold subfolders, which are made first.
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        FILE* f = std::fopen(path(name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // Writes a PNG and frees the surface.
    void writePng(const std::string& name, SDL_Surface* s) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        IMG_SavePNG(s, path(name).c_str());
        SDL_FreeSurface(s);
    }
    // The same as JPEG (quality 95) or BMP.
    void writeJpg(const std::string& name, SDL_Surface* s) const {
        IMG_SaveJPG(s, path(name).c_str(), 95);
        SDL_FreeSurface(s);
    }
    void writeBmp(const std::string& name, SDL_Surface* s) const {
        SDL_SaveBMP(s, path(name).c_str());
        SDL_FreeSurface(s);
    }

private:
    std::filesystem::path dir_;
    std::vector<std::string> saved_;
};

}  // namespace rendertest
