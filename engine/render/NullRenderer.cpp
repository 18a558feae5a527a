/*
 * Counts a draw call only for a frame's first run of quads or when texture or blend differs from
 * the run before.
 */
#include "engine/render/NullRenderer.h"

namespace engine {

void NullRenderer::beginFrame(Color4B) {
    drawCalls_ = 0;
    quads_ = 0;
    // Otherwise a first run matching the previous frame's last would go uncounted.
    anyDrawn_ = false;
}

void NullRenderer::drawQuads(Texture2D* texture, const Vertex* vertices, int quadCount, BlendMode blend) {
    if (!vertices || quadCount <= 0) return;
    if (!anyDrawn_ || texture != lastTexture_ || blend != lastBlend_) ++drawCalls_;
    anyDrawn_ = true;
    lastTexture_ = texture;
    lastBlend_ = blend;
    quads_ += quadCount;
}

}  // namespace engine
