/*
 * Builds a frame from a texture and a rectangle. Values are stored only after both have passed the
 * checks, so a refused init leaves the members untouched.
 */
#include "engine/render/SpriteFrame.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, Rect rect, bool rotated, Vec2 offset,
                                 Size originalSize) {
    return createRef<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, Rect rect, bool rotated, Vec2 offset, Size originalSize) {
    if (!texture) {
        log("engine: sprite frame without a texture");
        return false;
    }
    // Zero width or height passes; NaN, infinity and negative sizes do not. Fitting inside the
    // texture is not tested here; addSpriteFramesWithData does that for sheets.
    if (!(rect.size.width >= 0 && rect.size.height >= 0 && std::isfinite(rect.origin.x) &&
          std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
          std::isfinite(rect.size.height))) {
        log("engine: sprite frame of %s has a bad rectangle", texture->getName().c_str());
        return false;
    }
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // An untrimmed frame is its own original size.
    originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return true;
}

}  // namespace engine
