/*
 * Points the director at a temporary offscreen renderer for one drawScene() call, then reads the
 * pixels back and saves them.
 */
#include "engine/scene/SceneScreenshot.h"

#include <SDL.h>

#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

bool saveSceneScreenshot(const std::string& path, int width, int height) {
    OffscreenRenderer off(width, height);
    if (!off.isValid()) return false;
    auto* d = Director::getInstance();
    Renderer* before = d->getRenderer();
    d->setRenderer(&off);
    d->drawScene();
    // Put back before the later returns, because off is destroyed when this function ends.
    d->setRenderer(before);
    SDL_Surface* shot = off.readPixels();
    if (!shot) return false;
    bool ok = savePng(shot, path);
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace engine
