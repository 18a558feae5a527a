/*
 * Fills one table of SDL_mixer functions, from a library opened at run time or from the linked
 * ones, and gives every caller the same pointer.
 */
#include "engine/audio/MixerLibrary.h"

#include "engine/base/Log.h"
#ifdef KOBAR_LAZY_SDL2_MIXER
#include "engine/base/SharedLibrary.h"
#endif

namespace engine {

const MixerLibrary* mixerLibrary() {
    // A local static is initialised once, with other threads waiting meanwhile. A null result is
    // kept too, so a failed open is not tried again.
    static const MixerLibrary* library = []() -> const MixerLibrary* {
        static MixerLibrary functions;
#ifdef KOBAR_LAZY_SDL2_MIXER
        // Static, because the pointers in the table are valid only while the library stays open.
        static SharedLibrary file(KOBAR_LAZY_SDL2_MIXER);
        if (!file.open()) {
            log("audio: cannot open SDL_mixer (%s)", file.error().c_str());
            return nullptr;
        }
        bool complete = true;
#define KOBAR_MIXER_BIND(name)                                                              \
    functions.name = reinterpret_cast<decltype(functions.name)>(file.symbol("Mix_" #name)); \
    if (!functions.name) {                                                                  \
        log("audio: %s has no Mix_%s", file.file().c_str(), #name);                         \
        complete = false;                                                                   \
    }
        KOBAR_MIXER_FUNCTIONS(KOBAR_MIXER_BIND)
#undef KOBAR_MIXER_BIND
        return complete ? &functions : nullptr;
#else
#define KOBAR_MIXER_LINKED(name) functions.name = &::Mix_##name;
        KOBAR_MIXER_FUNCTIONS(KOBAR_MIXER_LINKED)
#undef KOBAR_MIXER_LINKED
        return &functions;
#endif
    }();
    return library;
}

}  // namespace engine
