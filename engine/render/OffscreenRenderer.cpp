/*
 * Wraps an SdlRenderer around a software renderer that draws into an owned surface.
 * setOutputSize() builds surface, software renderer and wrapper in that order, and destroy()
 * releases them in reverse. If building fails all three are null and the drawing calls do nothing.
 * Counters are copied from the wrapper in endFrame().
 */
#include "engine/render/OffscreenRenderer.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {

OffscreenRenderer::OffscreenRenderer(int width, int height) {
    setOutputSize(width, height);
}

OffscreenRenderer::~OffscreenRenderer() {
    destroy();
}

void OffscreenRenderer::destroy() {
    inner_.reset();  // first: it drops the GPU copies made for the software renderer
    if (software_) SDL_DestroyRenderer(software_);
    software_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

bool OffscreenRenderer::setOutputSize(int width, int height) {
    // An unchanged size keeps the surface and its pixels; after a failure inner_ is null, so the
    // same size is tried again.
    if (inner_ && width == width_ && height == height_) return true;
    // Pointers obtained from surface() end here, even if the new size is then refused.
    destroy();
    width_ = width;
    height_ = height;
    constexpr int kMaxSide = 16384;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log("engine: offscreen frame of %dx%d pixels refused", width, height);
        return false;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) software_ = SDL_CreateSoftwareRenderer(surface_);
    if (!software_) {
        log("engine: offscreen renderer cannot be made: %s", SDL_GetError());
        destroy();
        return false;
    }
    inner_ = std::make_unique<SdlRenderer>(software_);
    // There is no window to present to, so endFrame() flushes the queued drawing into the surface
    // instead.
    inner_->setPresentOnEnd(false);
    // A fresh SdlRenderer starts with its own default, so the stored design size is handed over at
    // each rebuild.
    inner_->setDesignSize(design_);
    return true;
}

void OffscreenRenderer::setDesignSize(Size design) {
    if (design.width > 0 && design.height > 0) design_ = design;
    if (inner_) inner_->setDesignSize(design_);
}

void OffscreenRenderer::beginFrame(Color4B clear) {
    // These stay 0 until endFrame(), because the wrapper counts its last batch only when flushing
    // it.
    drawCalls_ = 0;
    quads_ = 0;
    if (inner_) inner_->beginFrame(clear);
}

void OffscreenRenderer::drawQuads(Texture2D* texture, const Vertex* vertices, int quadCount,
                                  BlendMode blend) {
    if (inner_) inner_->drawQuads(texture, vertices, quadCount, blend);
}

void OffscreenRenderer::endFrame() {
    if (!inner_) return;
    inner_->endFrame();
    drawCalls_ = inner_->drawCalls();
    quads_ = inner_->quadsDrawn();
}

SDL_Surface* OffscreenRenderer::readPixels() {
    if (!surface_) return nullptr;
    SDL_Surface* copy = SDL_DuplicateSurface(surface_);
    if (!copy) log("engine: cannot copy the offscreen frame: %s", SDL_GetError());
    return copy;
}

}  // namespace engine
