#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/text/Label.h"

namespace balance {

// A picture drawn with plain shapes and text through the engine's offscreen renderer, in pixels
// with the origin bottom-left. Text is in the game's bitmap font.
class PlotCanvas {
public:
    PlotCanvas(int width, int height, engine::Color3B background);
    bool isValid() const { return renderer_.isValid(); }

    void rect(float x, float y, float w, float h, engine::Color4B c);
    void line(engine::Vec2 a, engine::Vec2 b, float thickness, engine::Color4B c);
    // `anchor` is the point of the text's box placed at (x, y): {0, 0.5} left middle, {1, 0.5}
    // right middle, {0.5, 0.5} centre. `size` is the text's height in pixels.
    void text(const std::string& s, float x, float y, float size, engine::Color3B c,
              engine::Vec2 anchor = {0, 0.5f}, float rotation = 0);
    // Width in pixels of the text at that size.
    float textWidth(const std::string& s, float size) const;

    // Draws everything and writes the PNG; false when it cannot.
    bool save(const std::string& path);

    static constexpr const char* kFont = "defenderfont.fnt";

private:
    engine::OffscreenRenderer renderer_;
    engine::Color3B background_;
    std::vector<engine::Vertex> quads_;
    std::vector<engine::RefPtr<engine::Label>> labels_;
};

}  // namespace balance
