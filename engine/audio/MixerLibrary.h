#pragma once

#include <SDL_mixer.h>

namespace engine {

// The SDL_mixer functions the audio engine calls. Where the build loads SDL_mixer when first needed
// (the desktop: KOBAR_LAZY_SDL2_MIXER names its file), the first call of mixerLibrary() opens it,
// on whatever thread asks; elsewhere they are the linked functions themselves.
// clang-format off
#define KOBAR_MIXER_FUNCTIONS(X) \
    X(Init) \
    X(Quit) \
    X(OpenAudio) \
    X(CloseAudio) \
    X(AllocateChannels) \
    X(LoadWAV_RW) \
    X(LoadMUS_RW) \
    X(FreeChunk) \
    X(FreeMusic) \
    X(PlayChannelTimed) \
    X(PlayMusic) \
    X(HaltChannel) \
    X(HaltMusic) \
    X(Pause) \
    X(Resume) \
    X(PauseMusic) \
    X(ResumeMusic) \
    X(PausedMusic) \
    X(PlayingMusic) \
    X(Playing) \
    X(Volume) \
    X(VolumeMusic) \
    X(SetPanning)
// clang-format on

struct MixerLibrary {
#define KOBAR_MIXER_MEMBER(name) decltype(&::Mix_##name) name = nullptr;
    KOBAR_MIXER_FUNCTIONS(KOBAR_MIXER_MEMBER)
#undef KOBAR_MIXER_MEMBER
};

// Null (and one log line, once) when SDL_mixer cannot be opened or lacks one of them.
const MixerLibrary* mixerLibrary();

}  // namespace engine
