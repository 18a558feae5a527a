// libFuzzer target for the decoding of a resource sound, as the audio engine does it: the input is
// checked as the engine checks a sound file, and one it lets through is loaded as an effect (decoded
// whole) and opened as music (streamed), then played for a moment on SDL's dummy audio device.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/audio/SoundCheck.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) std::abort();
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_OPUS);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    SDL_RWops* file = SDL_RWFromConstMem(data, static_cast<int>(size));
    const bool refused = !engine::soundProblem(file).empty();
    SDL_RWclose(file);
    if (refused) return 0;
    // As the engine does: the mixer would leak a stream it fails to decode, so it is closed here.
    SDL_RWops* effect = SDL_RWFromConstMem(data, static_cast<int>(size));
    Mix_Chunk* chunk = Mix_LoadWAV_RW(effect, 0);
    SDL_RWclose(effect);
    if (chunk) {
        const int channel = Mix_PlayChannel(-1, chunk, 0);
        SDL_Delay(1);
        if (channel >= 0) Mix_HaltChannel(channel);
        Mix_FreeChunk(chunk);
    }
    if (Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1)) {
        Mix_PlayMusic(music, 0);
        SDL_Delay(1);
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    return 0;
}
