#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

struct SDL_Surface;

namespace engine {

class Texture2D;

enum class BlendMode : std::uint8_t {
    Normal,    // premultiplied-free "source over": src*a + dst*(1-a)
    Additive,  // src*a + dst
};

// One corner of a textured quad, in design points (origin bottom-left, y up).
struct Vertex {
    float x, y;
    Color4B color;
    float u, v;  // 0..1 over the texture
};

// Draws the frame. Nodes hand it textured quads (4 vertices each: bottom-left, bottom-right,
// top-left, top-right); the renderer batches consecutive quads of the same texture and blend mode.
// A null texture draws a solid colour.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual const char* name() const = 0;
    // Design area drawn onto the whole output (x and y scaled separately).
    virtual void setDesignSize(Size design) = 0;
    virtual void beginFrame(Color4B clear) = 0;
    virtual void drawQuads(Texture2D* texture, const Vertex* vertices, int quadCount, BlendMode blend) = 0;
    virtual void endFrame() = 0;
    // Whether anything drawn reaches pixels; the null renderer says no so nodes may skip work.
    virtual bool drawsPixels() const { return true; }
    // The last finished frame as a new RGBA surface (the caller frees it), or null.
    virtual SDL_Surface* readPixels() { return nullptr; }

    // Counters of the last frame, for benchmarks and tests.
    int drawCalls() const { return drawCalls_; }
    int quadsDrawn() const { return quads_; }

protected:
    int drawCalls_ = 0;
    int quads_ = 0;
};

// Writes an RGBA surface as PNG; false (and a log line) on failure.
bool savePng(SDL_Surface* surface, const std::string& path);

}  // namespace engine
