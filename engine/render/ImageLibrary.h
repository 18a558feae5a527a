#pragma once

#include <SDL_image.h>

namespace engine {

// The SDL_image functions the engine calls. Where the build loads SDL_image when first needed (the
// desktop: KOBAR_LAZY_SDL2_IMAGE names its file), the first call of imageLibrary() opens it: a
// headless run decodes no picture until it takes a screenshot. Elsewhere they are the linked
// functions themselves.
#define KOBAR_IMAGE_FUNCTIONS(X) X(Load_RW) X(SavePNG)

struct ImageLibrary {
#define KOBAR_IMAGE_MEMBER(name) decltype(&::IMG_##name) name = nullptr;
    KOBAR_IMAGE_FUNCTIONS(KOBAR_IMAGE_MEMBER)
#undef KOBAR_IMAGE_MEMBER
};

// Null (and one log line, once) when SDL_image cannot be opened or lacks one of them.
const ImageLibrary* imageLibrary();

// IMG_Load_RW(stream, 1) and IMG_SavePNG through it. Without SDL_image the stream is closed, SDL's
// error says so, and they answer null and -1.
SDL_Surface* loadImage(SDL_RWops* stream);
int saveImagePng(SDL_Surface* surface, const char* path);

}  // namespace engine
