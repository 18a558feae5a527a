#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

// A rectangle of a texture, as packed in a sprite sheet. `rect` is in texture pixels (for a rotated
// frame it is the unrotated size, as stored); `offset` moves the trimmed image inside
// `originalSize` (the untrimmed size, which is the sprite's content size).
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* texture, Rect rect, bool rotated = false, Vec2 offset = {},
                               Size originalSize = {});
    bool init(Texture2D* texture, Rect rect, bool rotated, Vec2 offset, Size originalSize);

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
