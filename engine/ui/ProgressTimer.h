#pragma once

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

namespace engine {

// A sprite shown in part, as a bar. The visible window covers `percentage` of the sprite along the
// bar change rate's axes (rate (1, 0): only x shrinks) and is placed at the midpoint, pushed back
// inside the sprite where it would stick out: midpoint (0, 0) with rate (1, 0) fills from the left
// end, and a lower percentage shortens the bar from the right. Its content size is the sprite's.
// Only the bar type is drawn as a part; a radial timer shows its whole sprite.
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    bool init() override;
    const char* getTypeName() const override { return "ProgressTimer"; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return rate_; }
    // Clamped to 0..100.
    void setPercentage(float percent);
    float getPercentage() const { return percentage_; }

    // The visible part as fractions of the sprite: [min.x, max.x] x [min.y, max.y].
    void visibleWindow(Vec2& min, Vec2& max) const;
    // The quad as it would be drawn under `world`; false when nothing would be drawn.
    bool fillBarQuad(const AffineTransform& world, Vertex out[4]) const;
    void draw(Renderer* renderer, const AffineTransform& world) override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

}  // namespace engine
