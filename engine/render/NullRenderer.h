#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing, for logic tests and headless runs that take no pictures. It still counts quads,
// and draw calls as the SDL renderer would batch them.
class NullRenderer : public Renderer {
public:
    const char* name() const override { return "null"; }
    void setDesignSize(Size) override {}
    void beginFrame(Color4B) override;
    void drawQuads(Texture2D* texture, const Vertex* vertices, int quadCount, BlendMode blend) override;
    void endFrame() override {}
    bool drawsPixels() const override { return false; }

private:
    const Texture2D* lastTexture_ = nullptr;
    BlendMode lastBlend_ = BlendMode::Normal;
    bool anyDrawn_ = false;
};

}  // namespace engine
