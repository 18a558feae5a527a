#pragma once

#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Vertex;

namespace engine {

// Draws through an SDL renderer. Consecutive quads of one texture and blend mode go to the GPU
// as one SDL_RenderGeometry call; the design area is stretched onto the whole output, x and y
// scaled separately, with y flipped (design y up, SDL y down).
class SdlRenderer : public Renderer {
public:
    static constexpr int kDefaultBatchQuads = 2048;

    // Does not own the SDL renderer. Destroy this first: it drops the GPU copies it made.
    explicit SdlRenderer(SDL_Renderer* renderer, int maxBatchQuads = kDefaultBatchQuads);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    const char* name() const override { return name_; }
    void setDesignSize(Size design) override;
    void beginFrame(Color4B clear) override;
    void drawQuads(Texture2D* texture, const Vertex* vertices, int quadCount, BlendMode blend) override;
    void endFrame() override;

    SDL_Renderer* sdlRenderer() const { return renderer_; }
    // Whether endFrame() presents (a window) or only flushes (an offscreen target).
    void setPresentOnEnd(bool present) { present_ = present; }
    Size getDesignSize() const { return design_; }
    float outputScaleX() const { return scaleX_; }
    float outputScaleY() const { return scaleY_; }

private:
    void flush();
    // A solid, opaque, upright quad over the whole output: drawn as a clear.
    bool coversOutputOpaquely(const Vertex* quad) const;
    static void fixForSoftware(SDL_Vertex* out, const Vertex* in);

    SDL_Renderer* renderer_;
    const char* name_ = "sdl";
    Size design_{1920, 1080};
    float scaleX_ = 1, scaleY_ = 1, outputWidth_ = 1920, outputHeight_ = 1080;
    bool present_ = true;
    bool software_ = false;  // SDL's software renderer: see fixForSoftware

    int maxQuads_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;  // the same two triangles per quad, built once
    int batchQuads_ = 0;
    Texture2D* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Normal;
};

}  // namespace engine
