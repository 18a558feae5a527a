#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

// An image in memory. It always keeps its pixels (RGBA32) so the offscreen renderer can sample
// them and the SDL renderer can rebuild its GPU copy after a device reset.
class Texture2D : public Ref {
public:
    // Takes ownership of the surface (converted to RGBA32 if needed).
    static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& name = {});
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    const std::string& getName() const { return name_; }
    SDL_Surface* getSurface() const { return surface_; }

    // The GPU copy for an SDL renderer, made on first use (null if the renderer refuses it). Copies
    // for two renderers are kept at once (the window's and the offscreen one for screenshots).
    SDL_Texture* sdlTexture(SDL_Renderer* renderer);
    void dropSdlTexture();
    // Drops the GPU copies of every live texture made for `renderer` (all of them when null):
    // before that renderer is destroyed, and after a render-device reset.
    static void dropSdlTextures(SDL_Renderer* renderer = nullptr);

    bool init(SDL_Surface* surface, const std::string& name);

private:
    struct GpuCopy {
        SDL_Renderer* owner = nullptr;
        SDL_Texture* texture = nullptr;  // null with an owner: that renderer refused this texture
    };
    void dropCopy(GpuCopy& copy);

    SDL_Surface* surface_ = nullptr;
    GpuCopy copies_[2];
    int lastCopy_ = 0;
    int width_ = 0, height_ = 0;
    std::string name_;
};

}  // namespace engine
