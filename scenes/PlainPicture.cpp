#include "scenes/PlainPicture.h"

#include "engine/render/TextureCache.h"

using namespace engine;

Sprite* plainPicture(const std::string& image, Color3B colour) {
    Texture2D* picture = TextureCache::getInstance().addImage(image);
    if (!picture) return nullptr;
    Sprite* block = Sprite::create();
    // Without a texture the sprite's rectangle is drawn in its colour.
    block->setTextureRect(Rect(Vec2{}, picture->getContentSize()));
    block->setColor(colour);
    return block;
}
