/*
 * Fills one table of SDL_image function pointers, from a library opened at run time or from the
 * linked functions, and routes picture loading and saving through it. Both wrappers ask
 * imageLibrary() on each call and fall back to an SDL error when it is null.
 */
#include "engine/render/ImageLibrary.h"

#include "engine/base/Log.h"
#ifdef KOBAR_LAZY_SDL2_IMAGE
#include "engine/base/SharedLibrary.h"
#endif

namespace engine {

const ImageLibrary* imageLibrary() {
    // The lambda runs once, on the first call, and its result is kept: a failed open is not tried
    // again.
    static const ImageLibrary* library = []() -> const ImageLibrary* {
        static ImageLibrary functions;
#ifdef KOBAR_LAZY_SDL2_IMAGE
        static SharedLibrary file(KOBAR_LAZY_SDL2_IMAGE);
        if (!file.open()) {
            log("engine: cannot open SDL_image (%s); no picture can be decoded", file.error().c_str());
            return nullptr;
        }
        // Binding goes on past a missing function, so each one is named in the log.
        bool complete = true;
#define KOBAR_IMAGE_BIND(name)                                                              \
    functions.name = reinterpret_cast<decltype(functions.name)>(file.symbol("IMG_" #name)); \
    if (!functions.name) {                                                                  \
        log("engine: %s has no IMG_%s", file.file().c_str(), #name);                        \
        complete = false;                                                                   \
    }
        KOBAR_IMAGE_FUNCTIONS(KOBAR_IMAGE_BIND)
#undef KOBAR_IMAGE_BIND
        return complete ? &functions : nullptr;
#else
#define KOBAR_IMAGE_LINKED(name) functions.name = &::IMG_##name;
        KOBAR_IMAGE_FUNCTIONS(KOBAR_IMAGE_LINKED)
#undef KOBAR_IMAGE_LINKED
        return &functions;
#endif
    }();
    return library;
}

SDL_Surface* loadImage(SDL_RWops* stream) {
    // The 1 makes SDL_image close the stream, even on failure; the fallback below closes it too,
    // so the caller never does.
    if (const ImageLibrary* image = imageLibrary()) return image->Load_RW(stream, 1);
    if (stream) SDL_RWclose(stream);
    SDL_SetError("SDL_image is not at hand");
    return nullptr;
}

int saveImagePng(SDL_Surface* surface, const char* path) {
    if (const ImageLibrary* image = imageLibrary()) return image->SavePNG(surface, path);
    SDL_SetError("SDL_image is not at hand");
    return -1;
}

}  // namespace engine
