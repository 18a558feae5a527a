#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace engine {

// A textured rectangle. Content size is the frame's original (untrimmed) size; anchor (0.5, 0.5).
class Sprite : public Node {
public:
    static Sprite* create();                              // empty; texture set later
    static Sprite* create(const std::string& imageFile);  // null if the file is missing
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);  // null if unknown
    static Sprite* createWithTexture(Texture2D* texture);

    bool init() override;
    bool initWithFile(const std::string& imageFile);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, Rect rect, bool rotated);
    const char* getTypeName() const override { return "Sprite"; }

    void setTexture(Texture2D* texture);  // whole texture as the frame
    void setTexture(const std::string& imageFile);
    Texture2D* getTexture() const { return texture_.get(); }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // Part of the texture, in pixels.
    void setTextureRect(Rect rect, bool rotated = false, Size untrimmed = {});
    const Rect& getTextureRect() const { return rect_; }

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& world) override;

    // The four corners in world space and their texture coordinates, as drawn (for tests and
    // for nodes that batch sprites themselves).
    void fillQuad(const AffineTransform& world, Vertex out[4]) const;

private:
    RefPtr<Texture2D> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;  // trimmed image's offset from the centre of the untrimmed area
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
