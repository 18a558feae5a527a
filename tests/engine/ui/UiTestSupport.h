#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

namespace engine::test {

// An image of the given size made in memory and registered in the texture cache under `name`.
inline Texture2D* makeTexture(const std::string& name, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    Texture2D* t = Texture2D::createWithSurface(s, name);
    TextureCache::getInstance().addTexture(name, t);
    return t;
}

// Remembers every quad it is given.
class RecordingRenderer : public Renderer {
public:
    struct Batch {
        const Texture2D* texture;
        std::vector<Vertex> vertices;
        BlendMode blend;
    };
    const char* name() const override { return "recording"; }
    void setDesignSize(Size) override {}
    void beginFrame(Color4B) override { batches.clear(); }
    void drawQuads(Texture2D* texture, const Vertex* v, int quads, BlendMode blend) override {
        batches.push_back({texture, std::vector<Vertex>(v, v + quads * 4), blend});
    }
    void endFrame() override {}
    std::vector<Batch> batches;
};

// A harness with a running scene, finding fixtures under tests/data.
class UiScene {
public:
    UiScene() {
        FileUtils::getInstance().addSearchPath(std::string(KOBAR_SOURCE_DIR) + "/tests/data", true);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        harness.frames(1);
    }
    Harness harness;
    Scene* scene = nullptr;
};

}  // namespace engine::test
