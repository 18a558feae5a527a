/*
 * Builds a gold frame over a wider dark one from eight plain bars, which surround() fits to a box
 * and breathe() pulses; init() must come first, since it creates the bars both of them use.
 */
#include "engine/ui/FocusRing.h"

#include <cmath>

#include "engine/scene/Layer.h"

namespace engine::ui {

namespace {
constexpr Color4B kEdgeColor{30, 14, 6, 230};
constexpr Color4B kRingColor{255, 214, 64, 255};
}  // namespace

bool FocusRing::init() {
    if (!Node::init()) return false;
    for (int i = 0; i < 8; ++i) {
        // Bars 0 to 3 are the dark edge and 4 to 7 the gold ring above it; the 1x1 size lasts
        // until surround() sets the real one.
        bars_[i] = LayerColor::create(i < 4 ? kEdgeColor : kRingColor, 1, 1);
        addChild(bars_[i], i < 4 ? 0 : 1);
    }
    setVisible(false);
    return true;
}

void FocusRing::surround(const Rect& box) {
    // Four bars around the box, each `thick`, `out` points out from the box's edge.
    auto frame = [&](int first, float out, float thick) {
        const float x0 = box.origin.x - out, y0 = box.origin.y - out;
        const float w = box.size.width + 2 * out, h = box.size.height + 2 * out;
        const Rect r[4] = {{x0, y0, w, thick},
                           {x0, y0 + h - thick, w, thick},
                           {x0, y0, thick, h},
                           {x0 + w - thick, y0, thick, h}};
        for (int i = 0; i < 4; ++i) {
            bars_[first + i]->setPosition(r[i].origin);
            bars_[first + i]->setContentSize(r[i].size);
        }
    };
    // The dark frame runs from kMargin - kEdge to kMargin + kWidth + kEdge outside the box, so it
    // shows by kEdge on both sides of the gold.
    frame(0, kMargin + kWidth + kEdge, kWidth + 2 * kEdge);
    frame(4, kMargin + kWidth, kWidth);
}

void FocusRing::breathe(float t) {
    // Opacity swings between 255 at t = 0 and 200, once in about 1.26 seconds (2 pi / 5).
    const float glow = 0.5f + 0.5f * std::cos(t * 5.0f);
    for (int i = 4; i < 8; ++i) bars_[i]->setOpacity(static_cast<std::uint8_t>(200 + 55 * glow));
}

}  // namespace engine::ui
