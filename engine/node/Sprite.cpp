#include "engine/node/Sprite.h"

#include <new>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// create() for the init functions that are not plain init(): allocate, init, autorelease.
template <class Init>
Sprite* makeSprite(Init&& init) {
    Sprite* s = new (std::nothrow) Sprite();
    if (s && std::forward<Init>(init)(*s)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

}  // namespace

Sprite* Sprite::create() {
    return makeSprite([](Sprite& s) { return s.init(); });
}

Sprite* Sprite::create(const std::string& imageFile) {
    return makeSprite([&](Sprite& s) { return s.initWithFile(imageFile); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeSprite([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("engine: sprite frame not found: %s", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](Sprite& s) { return s.initWithTexture(texture); });
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& imageFile) {
    Texture2D* texture = TextureCache::getInstance().addImage(imageFile);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2{}, texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, Rect rect, bool rotated) {
    if (!texture || !init()) return false;
    texture_ = texture;
    setTextureRect(rect, rotated);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    frame_ = nullptr;
    setTextureRect(texture ? Rect(Vec2{}, texture->getContentSize()) : Rect{});
}

void Sprite::setTexture(const std::string& imageFile) {
    // A missing image is logged by the cache and leaves the sprite as it was.
    if (Texture2D* texture = TextureCache::getInstance().addImage(imageFile)) setTexture(texture);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    RefPtr<SpriteFrame> keep(frame);  // the old frame may be the only owner of this one's texture
    texture_ = frame->getTexture();
    frame_ = frame;
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    offset_ = frame->getOffset();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("engine: sprite frame not found: %s", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setTextureRect(Rect rect, bool rotated, Size untrimmed) {
    rect_ = rect;
    rotated_ = rotated;
    offset_ = {};
    setContentSize((untrimmed.width > 0 && untrimmed.height > 0) ? untrimmed : rect.size);
}

void Sprite::fillQuad(const AffineTransform& world, Vertex out[4]) const {
    const Size content = getContentSize();
    // The trimmed image sits at the centre of the untrimmed area, moved by the frame's offset;
    // a flip mirrors the offset with the image.
    const float ox = flipX_ ? -offset_.x : offset_.x;
    const float oy = flipY_ ? -offset_.y : offset_.y;
    const float x1 = ox + (content.width - rect_.size.width) * 0.5f;
    const float y1 = oy + (content.height - rect_.size.height) * 0.5f;
    const float x2 = x1 + rect_.size.width;
    const float y2 = y1 + rect_.size.height;
    const Vec2 corners[4] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};

    // Texture coordinates: u right, v down from the texture's top row, as the sheet stores rects.
    float u[4] = {0, 0, 0, 0}, v[4] = {0, 0, 0, 0};
    if (texture_ && texture_->getPixelsWide() > 0 && texture_->getPixelsHigh() > 0) {
        const float tw = static_cast<float>(texture_->getPixelsWide());
        const float th = static_cast<float>(texture_->getPixelsHigh());
        if (rotated_) {
            // Stored turned a quarter clockwise: the image's left edge runs along the region's top.
            float left = rect_.origin.x / tw, right = (rect_.origin.x + rect_.size.height) / tw;
            float top = rect_.origin.y / th, bottom = (rect_.origin.y + rect_.size.width) / th;
            if (flipX_) std::swap(top, bottom);
            if (flipY_) std::swap(left, right);
            u[0] = left, v[0] = top;      // bottom-left
            u[1] = left, v[1] = bottom;   // bottom-right
            u[2] = right, v[2] = top;     // top-left
            u[3] = right, v[3] = bottom;  // top-right
        } else {
            float left = rect_.origin.x / tw, right = (rect_.origin.x + rect_.size.width) / tw;
            float top = rect_.origin.y / th, bottom = (rect_.origin.y + rect_.size.height) / th;
            if (flipX_) std::swap(left, right);
            if (flipY_) std::swap(top, bottom);
            u[0] = left, v[0] = bottom;
            u[1] = right, v[1] = bottom;
            u[2] = left, v[2] = top;
            u[3] = right, v[3] = top;
        }
    }

    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (int i = 0; i < 4; ++i) {
        Vec2 p = world.apply(corners[i]);
        out[i] = Vertex{p.x, p.y, color, u[i], v[i]};
    }
}

void Sprite::draw(Renderer* renderer, const AffineTransform& world) {
    // Without a texture a sprite with a rectangle is a solid block of its colour.
    if (!renderer || rect_.size.width <= 0 || rect_.size.height <= 0 || getDisplayedOpacity() == 0) return;
    Vertex quad[4];
    fillQuad(world, quad);
    renderer->drawQuads(texture_.get(), quad, 1, blend_);
}

}  // namespace engine
