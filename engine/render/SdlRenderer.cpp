#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

SDL_BlendMode toSdl(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, int maxBatchQuads)
    : renderer_(renderer), maxQuads_(std::max(1, maxBatchQuads)) {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        if (info.name) name_ = info.name;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    vertices_.resize(static_cast<std::size_t>(maxQuads_) * 4);
    indices_.resize(static_cast<std::size_t>(maxQuads_) * 6);
    // Corners come bottom-left, bottom-right, top-left, top-right: two triangles sharing the diagonal.
    for (int q = 0; q < maxQuads_; ++q) {
        int* i = &indices_[static_cast<std::size_t>(q) * 6];
        int v = q * 4;
        i[0] = v;
        i[1] = v + 1;
        i[2] = v + 2;
        i[3] = v + 2;
        i[4] = v + 1;
        i[5] = v + 3;
    }
}

SdlRenderer::~SdlRenderer() {
    if (renderer_) Texture2D::dropSdlTextures(renderer_);
}

void SdlRenderer::setDesignSize(Size design) {
    if (design.width > 0 && design.height > 0) design_ = design;
}

void SdlRenderer::beginFrame(Color4B clear) {
    drawCalls_ = 0;
    quads_ = 0;
    batchQuads_ = 0;
    batchTexture_ = nullptr;
    if (!renderer_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        w = static_cast<int>(design_.width);
        h = static_cast<int>(design_.height);
    }
    // Stretch: each axis on its own, so the whole design area fills the output without borders.
    scaleX_ = static_cast<float>(w) / design_.width;
    scaleY_ = static_cast<float>(h) / design_.height;
    outputWidth_ = static_cast<float>(w);
    outputHeight_ = static_cast<float>(h);
    SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawQuads(Texture2D* texture, const Vertex* vertices, int quadCount, BlendMode blend) {
    if (!vertices || quadCount <= 0) return;
    if (!texture && quadCount == 1 && blend == BlendMode::Normal && coversOutputOpaquely(vertices)) {
        // Whatever was drawn before is hidden: clearing to the colour gives the same pixels and
        // needs no shader (a GL driver that compiles one on first use makes the first frame wait).
        flush();
        const Color4B c = vertices[0].color;
        if (renderer_) {
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderClear(renderer_);
        }
        ++drawCalls_;
        ++quads_;
        return;
    }
    if (batchQuads_ > 0 && (texture != batchTexture_ || blend != batchBlend_)) flush();
    batchTexture_ = texture;
    batchBlend_ = blend;
    quads_ += quadCount;
    const float sx = scaleX_, sy = scaleY_, h = outputHeight_;
    for (int q = 0; q < quadCount; ++q) {
        if (batchQuads_ == maxQuads_) flush();
        const Vertex* in = vertices + static_cast<std::ptrdiff_t>(q) * 4;
        SDL_Vertex* out = &vertices_[static_cast<std::size_t>(batchQuads_) * 4];
        for (int k = 0; k < 4; ++k) {
            out[k].position.x = in[k].x * sx;
            out[k].position.y = h - in[k].y * sy;
            out[k].color = SDL_Color{in[k].color.r, in[k].color.g, in[k].color.b, in[k].color.a};
            out[k].tex_coord.x = in[k].u;
            out[k].tex_coord.y = in[k].v;
        }
        if (software_) fixForSoftware(out, in);
        ++batchQuads_;
    }
}

// SDL 2.26's software renderer turns an axis-aligned quad into a rectangle copy. That copy cuts x
// and width to whole pixels separately (losing the last column or row of a fractional edge, a
// visible border on the screen's edge) and ignores a quarter-turned texture mapping (rotated
// sheet frames come out mirrored). Whole-pixel corners make the first exact; moving one corner a
// hair keeps quarter-turned quads on the triangle path, which maps them right.
void SdlRenderer::fixForSoftware(SDL_Vertex* out, const Vertex* in) {
    for (int k = 0; k < 4; ++k) {
        out[k].position.x = std::floor(out[k].position.x + 0.5f);
        out[k].position.y = std::floor(out[k].position.y + 0.5f);
    }
    const bool quarterTurned = in[0].u == in[1].u && in[0].v != in[1].v;
    if (quarterTurned) out[3].position.x += 1.0f / 64.0f;
}

bool SdlRenderer::coversOutputOpaquely(const Vertex* v) const {
    for (int k = 0; k < 4; ++k)
        if (v[k].color.a != 255 || !(v[k].color == v[0].color)) return false;
    // Bottom-left, bottom-right, top-left, top-right: an upright rectangle, in output pixels.
    if (v[0].x != v[2].x || v[1].x != v[3].x || v[0].y != v[1].y || v[2].y != v[3].y) return false;
    const float left = std::min(v[0].x, v[1].x) * scaleX_, right = std::max(v[0].x, v[1].x) * scaleX_;
    const float bottom = std::min(v[0].y, v[2].y) * scaleY_, top = std::max(v[0].y, v[2].y) * scaleY_;
    return left <= 0 && bottom <= 0 && right >= outputWidth_ && top >= outputHeight_;
}

void SdlRenderer::flush() {
    if (batchQuads_ == 0 || !renderer_) {
        batchQuads_ = 0;
        return;
    }
    SDL_Texture* sdlTexture = nullptr;
    if (batchTexture_) {
        sdlTexture = batchTexture_->sdlTexture(renderer_);
        if (!sdlTexture) {
            // Upload refused (logged once by the texture): leave the quads out rather than draw them white.
            batchQuads_ = 0;
            return;
        }
        SDL_SetTextureBlendMode(sdlTexture, toSdl(batchBlend_));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, toSdl(batchBlend_));
    }
    SDL_RenderGeometry(renderer_, sdlTexture, vertices_.data(), batchQuads_ * 4, indices_.data(),
                       batchQuads_ * 6);
    ++drawCalls_;
    batchQuads_ = 0;
}

void SdlRenderer::endFrame() {
    flush();
    batchTexture_ = nullptr;
    if (!renderer_) return;
    if (present_)
        SDL_RenderPresent(renderer_);
    else
        SDL_RenderFlush(renderer_);
}

}  // namespace engine
