/*
 * Sends every open request to one process-wide opener: whichever setInstance() installed, or an
 * SDL-backed static built on the first getInstance() call.
 */
#include "engine/platform/UrlOpener.h"

#include <SDL.h>

#include "engine/base/BoundedRecord.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
UrlOpener* gInstance = nullptr;
}

UrlOpener* UrlOpener::getInstance() {
    static SdlUrlOpener sdl;
    return gInstance ? gInstance : &sdl;
}

// Null brings the SDL opener back. An installed opener must be uninstalled before it is destroyed,
// since only the raw pointer is kept.
void UrlOpener::setInstance(UrlOpener* opener) {
    gInstance = opener;
}

void SdlUrlOpener::open(const std::string& url) {
    if (url.empty()) {
        log("url: no address to open");
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) log("url: could not open %s: %s", url.c_str(), SDL_GetError());
}

void RecordingUrlOpener::open(const std::string& url) {
    log("url: open %s", url.c_str());
    appendBounded(opened_, url);
}

}  // namespace engine
