#pragma once

#include "engine/render/Renderer.h"

namespace engine::ui {

// The part [x0, x1] x [y0, y1] (fractions 0..1 of the width and height) of a drawn quad, corners in
// the renderer's order (bottom-left, bottom-right, top-left, top-right). Positions and texture
// coordinates are both affine over the quad, so one interpolation gives both; this holds for
// sheet frames stored rotated too.
inline void sliceQuad(const Vertex in[4], float x0, float x1, float y0, float y1, Vertex out[4]) {
    auto at = [&](float s, float t) {
        Vertex v = in[0];
        v.x = in[0].x + (in[1].x - in[0].x) * s + (in[2].x - in[0].x) * t;
        v.y = in[0].y + (in[1].y - in[0].y) * s + (in[2].y - in[0].y) * t;
        v.u = in[0].u + (in[1].u - in[0].u) * s + (in[2].u - in[0].u) * t;
        v.v = in[0].v + (in[1].v - in[0].v) * s + (in[2].v - in[0].v) * t;
        return v;
    };
    out[0] = at(x0, y0);
    out[1] = at(x1, y0);
    out[2] = at(x0, y1);
    out[3] = at(x1, y1);
}

}  // namespace engine::ui
