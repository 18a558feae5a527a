#include "engine/render/Texture2D.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/ImageLibrary.h"

namespace engine {
namespace {

// Every texture, so a device reset or a renderer going away can reach the GPU copies of textures
// that no cache holds (labels, generated images).
// Never destroyed: textures released by other statics at exit still unregister here.
std::vector<Texture2D*>& liveTextures() {
    static auto* all = new std::vector<Texture2D*>();
    return *all;
}

std::size_t decodes = 0;

struct DrawnTally {
    std::unordered_set<std::string> names;
    Texture2D::Drawn drawn;
};
DrawnTally& drawnTally() {
    static auto* tally = new DrawnTally();
    return *tally;
}

std::size_t pixelBytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

SDL_Surface* toRgba(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

}  // namespace

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& name) {
    return createRef<Texture2D>(surface, name);
}

Texture2D* Texture2D::createWithFile(const std::string& name) {
    auto* t = new (std::nothrow) Texture2D();
    if (t && t->initWithFile(name)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool Texture2D::init(SDL_Surface* surface, const std::string& name) {
    if (!surface) {
        log("engine: texture %s has no pixels", name.c_str());
        return false;
    }
    if (registered_) {
        // A second init would orphan what the first one made; refuse it and keep that.
        SDL_FreeSurface(surface);
        return false;
    }
    name_ = name;
    if (!adoptSurface(surface)) {
        log("engine: texture %s cannot be converted to RGBA: %s", name.c_str(), SDL_GetError());
        return false;
    }
    width_ = surface_->w;
    height_ = surface_->h;
    registered_ = true;
    liveTextures().push_back(this);
    return true;
}

namespace {
// The sizes read from pictures' headers, by name, for as long as the search paths stay the same:
// a picture dropped with its scene and wanted again by the next one is not opened again only to
// learn its size (a headless run never opens it for more).
struct KnownSizes {
    unsigned generation = 0;
    std::unordered_map<std::string, std::pair<int, int>> byName;
};
KnownSizes& knownSizes() {
    static KnownSizes sizes;
    const unsigned generation = FileUtils::getInstance().generation();
    if (sizes.generation != generation) {
        sizes.byName.clear();
        sizes.generation = generation;
    }
    return sizes;
}
}  // namespace

bool Texture2D::initWithFile(const std::string& name) {
    if (registered_) return false;
    KnownSizes& sizes = knownSizes();
    if (auto known = sizes.byName.find(name); known != sizes.byName.end()) {
        name_ = name;
        fromFile_ = true;
        width_ = known->second.first;
        height_ = known->second.second;
        registered_ = true;
        liveTextures().push_back(this);
        return true;
    }
    SDL_RWops* file = FileUtils::getInstance().openFile(name);
    if (!file) {
        log("engine: image not found: %s", name.c_str());
        return false;
    }
    name_ = name;
    fromFile_ = true;
    const ImageHeader header = readImageHeader(file);
    if (header.refused()) {
        // Checked before any decoder sees it: a broken PNG can keep libpng busy for seconds.
        SDL_RWclose(file);
        log("engine: cannot decode image %s: refused before decoding: %s", name.c_str(),
            header.problem.c_str());
        return false;
    }
    if (header.hasSize()) {
        SDL_RWclose(file);
        width_ = header.width;
        height_ = header.height;
        sizes.byName[name] = {width_, height_};
    } else {
        // A format whose size we do not read (a BMP): decoding is the only way to learn it, and the
        // pixels are kept for the first upload.
        SDL_Surface* pixels = loadImage(file);
        if (!pixels || !adoptSurface(pixels)) {
            log("engine: cannot decode image %s: %s", name.c_str(), SDL_GetError());
            return false;
        }
        ++decodes;
        width_ = surface_->w;
        height_ = surface_->h;
    }
    registered_ = true;
    liveTextures().push_back(this);
    return true;
}

bool Texture2D::adoptSurface(SDL_Surface* surface) {
    surface_ = toRgba(surface);
    return surface_ != nullptr;
}

Texture2D::~Texture2D() {
    dropSdlTexture();
    if (registered_) {
        auto& all = liveTextures();
        auto it = std::find(all.begin(), all.end(), this);
        if (it != all.end()) {
            *it = all.back();
            all.pop_back();
        }
    }
    releasePixels();
}

SDL_Surface* Texture2D::decode() {
    if (undecodable_) return nullptr;
    SDL_RWops* file = FileUtils::getInstance().openFile(name_);
    if (file) {
        // Checked again before the decoder sees it: the size may have come from an earlier read of
        // the name, and a file changed since must not reach libpng unchecked.
        const ImageHeader header = readImageHeader(file);
        const bool changed = header.hasSize() && (header.width != width_ || header.height != height_);
        if (header.refused() || changed || SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
            SDL_RWclose(file);
            log("engine: cannot decode image %s: %s", name_.c_str(),
                header.refused() ? ("refused before decoding: " + header.problem).c_str()
                                 : "it changed since its size was read");
            undecodable_ = true;
            return nullptr;
        }
    }
    SDL_Surface* pixels = file ? toRgba(loadImage(file)) : nullptr;
    if (pixels && (pixels->w != width_ || pixels->h != height_)) {
        // Sprites and sheet frames were laid out on the header's size: another size would misdraw.
        log("engine: image %s decodes to %dx%d, its header said %dx%d", name_.c_str(), pixels->w, pixels->h,
            width_, height_);
        SDL_FreeSurface(pixels);
        undecodable_ = true;
        return nullptr;
    }
    if (!pixels) {
        log("engine: cannot decode image %s: %s", name_.c_str(), file ? SDL_GetError() : "file not found");
        undecodable_ = true;
        return nullptr;
    }
    ++decodes;
    return pixels;
}

SDL_Surface* Texture2D::getSurface() {
    if (!surface_ && fromFile_) surface_ = decode();
    return surface_;
}

void Texture2D::releasePixels() {
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

SDL_Texture* Texture2D::sdlTexture(SDL_Renderer* renderer) {
    if (!renderer || !registered_) return nullptr;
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
    SDL_Surface* pixels = getSurface();
    if (!pixels) return nullptr;
    copy.texture = SDL_CreateTextureFromSurface(renderer, pixels);
    if (!copy.texture) {
        log("engine: texture %s (%dx%d) cannot be uploaded: %s", name_.c_str(), width_, height_,
            SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeLinear);
    // The renderer has its copy; the file gives the pixels again if another one is needed.
    if (fromFile_) releasePixels();
    DrawnTally& tally = drawnTally();
    if (tally.names.insert(name_.empty() ? std::to_string(reinterpret_cast<std::uintptr_t>(this)) : name_)
            .second) {
        ++tally.drawn.textures;
        tally.drawn.bytes += pixelBytes(width_, height_);
    }
    return copy.texture;
}

void Texture2D::dropCopy(GpuCopy& copy) {
    if (copy.texture) SDL_DestroyTexture(copy.texture);
    copy = {};
}

void Texture2D::dropSdlTexture() {
    for (GpuCopy& c : copies_) dropCopy(c);
}

void Texture2D::unload() {
    dropSdlTexture();
    if (fromFile_) releasePixels();
}

void Texture2D::dropSdlTextures(SDL_Renderer* renderer) {
    for (Texture2D* t : liveTextures()) {
        for (GpuCopy& c : t->copies_) {
            if (c.owner && (!renderer || c.owner == renderer)) t->dropCopy(c);
        }
    }
}

std::size_t Texture2D::decodeCount() {
    return decodes;
}

Texture2D::Drawn Texture2D::drawnSoFar() {
    return drawnTally().drawn;
}

}  // namespace engine
