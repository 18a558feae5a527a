/*
 * Turns a missing surface or a nonzero result from the PNG writer into a log line naming the path
 * and a false return.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/render/ImageLibrary.h"

namespace engine {

bool savePng(SDL_Surface* surface, const std::string& path) {
    if (!surface) {
        log("engine: no picture to write to %s", path.c_str());
        return false;
    }
    if (saveImagePng(surface, path.c_str()) != 0) {
        log("engine: cannot write %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
