#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

// An image: its size at once, its pixels (RGBA32) only when something needs them. A texture read
// from a file holds no pixels until a real renderer draws it or someone asks for them, and lets
// them go once the GPU has its copy; they are read from the file again when a renderer needs
// another copy (a device reset, the offscreen renderer of a screenshot). A texture made from a
// surface has nowhere to read it again, so it keeps that surface.
class Texture2D : public Ref {
public:
    // Takes ownership of the surface (converted to RGBA32 if needed).
    static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& name = {});
    // Reads only the size of a PNG or JPEG found through FileUtils (another format is decoded at
    // once to learn it). Null and a log line when the file is missing or its header is unreadable.
    static Texture2D* createWithFile(const std::string& name);
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    const std::string& getName() const { return name_; }
    // The pixels, decoded from the file if they are not held; null when they cannot be decoded
    // (logged once). A file's texture keeps them until its next upload.
    SDL_Surface* getSurface();
    bool hasPixels() const { return surface_ != nullptr; }

    // The GPU copy for an SDL renderer, made on first use (null if the renderer refuses it). Copies
    // for two renderers are kept at once (the window's and the offscreen one for screenshots).
    SDL_Texture* sdlTexture(SDL_Renderer* renderer);
    void dropSdlTexture();
    // Lets go of the GPU copies and, for a file's texture, of the pixels: what is left is its name
    // and size, and the next draw reads the file again.
    void unload();
    // Drops the GPU copies of every live texture made for `renderer` (all of them when null):
    // before that renderer is destroyed, and after a render-device reset.
    static void dropSdlTextures(SDL_Renderer* renderer = nullptr);

    // Files decoded so far in this process, and the distinct textures (by name) any renderer has
    // drawn with the bytes their pixels take decoded: what benchmarks and tests weigh memory by.
    static std::size_t decodeCount();
    struct Drawn {
        std::size_t textures = 0;
        std::size_t bytes = 0;
    };
    static Drawn drawnSoFar();

    bool init(SDL_Surface* surface, const std::string& name);
    bool initWithFile(const std::string& name);

private:
    struct GpuCopy {
        SDL_Renderer* owner = nullptr;
        SDL_Texture* texture = nullptr;  // null with an owner: that renderer refused this texture
    };
    void dropCopy(GpuCopy& copy);
    bool adoptSurface(SDL_Surface* surface);
    SDL_Surface* decode();
    void releasePixels();

    SDL_Surface* surface_ = nullptr;
    GpuCopy copies_[2];
    int lastCopy_ = 0;
    int width_ = 0, height_ = 0;
    bool fromFile_ = false;
    bool undecodable_ = false;  // the file's pixels failed to decode once: not tried again
    bool registered_ = false;
    std::string name_;
};

}  // namespace engine
