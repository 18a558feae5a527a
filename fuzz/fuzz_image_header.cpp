// libFuzzer target for the check every picture gets before a decoder sees it: the input read as a
// picture from memory and through a stream. Both readings agree, and one it lets through has a
// size within the bounds.
#include <SDL_rwops.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/render/ImageHeader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using engine::ImageFormat;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const engine::ImageHeader fromMemory = engine::readImageHeader(bytes);
    if (size > 0) {
        // From the middle of a stream, as a file's reader may be handed one: it must come back there.
        SDL_RWops* in = SDL_RWFromConstMem(data, static_cast<int>(size));
        SDL_RWseek(in, static_cast<Sint64>(size / 2), RW_SEEK_SET);
        const engine::ImageHeader half = engine::readImageHeader(in);
        if (SDL_RWtell(in) != static_cast<Sint64>(size / 2)) __builtin_trap();
        SDL_RWseek(in, 0, RW_SEEK_SET);
        const engine::ImageHeader whole = engine::readImageHeader(in);
        SDL_RWclose(in);
        if (whole.format != fromMemory.format || whole.width != fromMemory.width ||
            whole.height != fromMemory.height || whole.problem != fromMemory.problem)
            __builtin_trap();
        (void)half;
    }
    if (fromMemory.refused()) {
        if (fromMemory.hasSize()) __builtin_trap();
        return 0;
    }
    if (fromMemory.format == ImageFormat::Png || fromMemory.format == ImageFormat::Jpeg) {
        const auto w = static_cast<std::uint64_t>(fromMemory.width),
                   h = static_cast<std::uint64_t>(fromMemory.height);
        if (w == 0 || h == 0 || w > engine::kMaxImageSide || h > engine::kMaxImageSide ||
            w * h > engine::kMaxImagePixels)
            __builtin_trap();
    }
    return 0;
}
