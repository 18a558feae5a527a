#pragma once

#include <memory>

#include "engine/render/SdlRenderer.h"

namespace engine {

// Draws the frame into a surface of a chosen size with SDL's software renderer (no window, no
// GPU) and hands it out for screenshots. Same batching and stretch mapping as the window.
class OffscreenRenderer : public Renderer {
public:
    OffscreenRenderer(int width = 1920, int height = 1080);
    ~OffscreenRenderer() override;
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // False if the surface or the software renderer could not be made (logged); it then draws nothing.
    bool isValid() const { return inner_ != nullptr; }
    // Output size in pixels; the next frame is drawn at the new size.
    bool setOutputSize(int width, int height);
    int outputWidth() const { return width_; }
    int outputHeight() const { return height_; }

    const char* name() const override { return "offscreen"; }
    void setDesignSize(Size design) override;
    void beginFrame(Color4B clear) override;
    void drawQuads(Texture2D* texture, const Vertex* vertices, int quadCount, BlendMode blend) override;
    void endFrame() override;
    // A copy of the last finished frame (RGBA32); the caller frees it.
    SDL_Surface* readPixels() override;
    // The surface being drawn into (owned here), for tests that look at single pixels.
    SDL_Surface* surface() const { return surface_; }

private:
    void destroy();

    int width_ = 0, height_ = 0;
    Size design_{1920, 1080};
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* software_ = nullptr;
    std::unique_ptr<SdlRenderer> inner_;
};

}  // namespace engine
