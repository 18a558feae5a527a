#include "engine/render/Texture2D.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Every texture with pixels, so a device reset or a renderer going away can reach the GPU copies
// of textures that no cache holds (labels, generated images).
// Never destroyed: textures released by other statics at exit still unregister here.
std::vector<Texture2D*>& liveTextures() {
    static auto* all = new std::vector<Texture2D*>();
    return *all;
}

}  // namespace

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& name) {
    return createRef<Texture2D>(surface, name);
}

bool Texture2D::init(SDL_Surface* surface, const std::string& name) {
    if (!surface) {
        log("engine: texture %s has no pixels", name.c_str());
        return false;
    }
    if (surface_) {
        // A second init would orphan the first surface; refuse it and keep the one we have.
        SDL_FreeSurface(surface);
        return false;
    }
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!converted) {
            log("engine: texture %s cannot be converted to RGBA: %s", name.c_str(), SDL_GetError());
            return false;
        }
        surface = converted;
    }
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    name_ = name;
    liveTextures().push_back(this);
    return true;
}

Texture2D::~Texture2D() {
    dropSdlTexture();
    if (surface_) {
        auto& all = liveTextures();
        auto it = std::find(all.begin(), all.end(), this);
        if (it != all.end()) {
            *it = all.back();
            all.pop_back();
        }
        SDL_FreeSurface(surface_);
    }
}

SDL_Texture* Texture2D::sdlTexture(SDL_Renderer* renderer) {
    if (!renderer || !surface_) return nullptr;
    // A refused upload is remembered so it is not retried (and logged) every frame; a device reset
    // forgets it and gives the texture another go.
    for (int i = 0; i < 2; ++i) {
        if (copies_[i].owner == renderer) {
            lastCopy_ = i;
            return copies_[i].texture;
        }
    }
    int slot = !copies_[0].owner ? 0 : !copies_[1].owner ? 1 : 1 - lastCopy_;
    GpuCopy& copy = copies_[slot];
    dropCopy(copy);
    lastCopy_ = slot;
    copy.owner = renderer;
    copy.texture = SDL_CreateTextureFromSurface(renderer, surface_);
    if (!copy.texture) {
        log("engine: texture %s (%dx%d) cannot be uploaded: %s", name_.c_str(), width_, height_,
            SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeLinear);
    return copy.texture;
}

void Texture2D::dropCopy(GpuCopy& copy) {
    if (copy.texture) SDL_DestroyTexture(copy.texture);
    copy = {};
}

void Texture2D::dropSdlTexture() {
    for (GpuCopy& c : copies_) dropCopy(c);
}

void Texture2D::dropSdlTextures(SDL_Renderer* renderer) {
    for (Texture2D* t : liveTextures()) {
        for (GpuCopy& c : t->copies_) {
            if (c.owner && (!renderer || c.owner == renderer)) t->dropCopy(c);
        }
    }
}

}  // namespace engine
