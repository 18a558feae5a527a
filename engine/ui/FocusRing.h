#pragma once

#include "engine/base/Geometry.h"
#include "engine/node/Node.h"

namespace engine {
class LayerColor;
}

namespace engine::ui {

// The mark around what has the keyboard's focus: a bright frame with a dark edge, so that it shows
// on light and dark pictures alike, breathing gently. Placed in design points around a rectangle.
class FocusRing : public Node {
public:
    ENGINE_CREATE_FUNC(FocusRing)
    bool init() override;
    const char* getTypeName() const override { return "FocusRing"; }

    // Frames `box` (design points) with a margin.
    void surround(const Rect& box);
    // The breathing: `t` seconds since the focus came.
    void breathe(float t);

    static constexpr float kMargin = 8;
    static constexpr float kWidth = 9;  // the bright frame
    static constexpr float kEdge = 4;   // the dark edge on either side of it

private:
    LayerColor* bars_[8] = {};  // the dark edge's four, then the bright frame's four
};

}  // namespace engine::ui
