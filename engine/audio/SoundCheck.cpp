/*
 * Sorts a sound stream by its first four bytes and, for a WAV alone, walks the chunks, holding
 * each claimed size against the bytes left. The walk ends at the first data chunk that fits, so
 * nothing behind it is looked at. An empty string means no objection.
 */
#include "engine/audio/SoundCheck.h"

#include <SDL_rwops.h>

#include <cstdint>
#include <cstring>

namespace engine {
namespace {

// Builds the value from the last byte down, so 44 AC 00 00 gives 0xAC44, 44100. At most 4 bytes
// fit.
std::uint32_t little(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// SDL reads a WAV that starts at its "WAVE" form type (no RIFF header) as well as a whole one.
std::string wavProblem(SDL_RWops* in, Sint64 left, bool bare) {
    std::uint8_t head[12];
    const int headBytes = bare ? 4 : 12;
    if (left < (bare ? 8 : 12) || SDL_RWread(in, head, 1, headBytes) != static_cast<size_t>(headBytes))
        return "a WAV cut short in its header";
    if (!bare && std::memcmp(head + 8, "WAVE", 4) != 0) return "a RIFF file that is not a WAV";
    left -= headBytes;
    bool format = false;
    // Empty chunks take just 8 bytes each, so the cap bounds the walk through a large file.
    for (int chunks = 0; chunks < 1024; ++chunks) {
        std::uint8_t c[8];
        if (left < 8 || SDL_RWread(in, c, 1, 8) != 8)
            return format ? "a WAV with no data chunk" : "a WAV with no format chunk";
        left -= 8;
        const std::string name(reinterpret_cast<const char*>(c), 4);
        const std::uint32_t size = little(c + 4, 4);
        if (name == "fmt ") {
            std::uint8_t f[16];
            // At least 16 also keeps the unsigned size - 16 below from wrapping.
            if (size < 16 || size > left || SDL_RWread(in, f, 1, 16) != 16)
                return "a WAV whose format chunk is cut short";
            const unsigned channels = little(f + 2, 2), rate = little(f + 4, 4), bits = little(f + 14, 2);
            if (channels < 1 || channels > 8 || rate < 1 || rate > 384000 || bits > 64)
                return "a WAV of " + std::to_string(channels) + " channels at " + std::to_string(rate) +
                       " Hz, " + std::to_string(bits) + " bits";
            format = true;
            // Chunks are padded to even length: a size of 19 skips the 3 unread bytes and one pad
            // byte.
            if (SDL_RWseek(in, size - 16 + (size & 1), RW_SEEK_CUR) < 0) return "a WAV cut short";
            left -= size + (size & 1);
            continue;
        }
        if (name == "data") {
            if (!format) return "a WAV whose data comes before its format";
            if (size > left)
                return "a WAV cut short: its data chunk claims " + std::to_string(size) + " bytes, " +
                       std::to_string(left) + " are left";
            return {};
        }
        if (size > left)
            return "a WAV cut short: its " + name + " chunk claims " + std::to_string(size) + " bytes";
        if (SDL_RWseek(in, size + (size & 1), RW_SEEK_CUR) < 0) return "a WAV cut short";
        left -= size + (size & 1);
        // The last chunk's pad byte may be absent: 5 left less 5 + 1 gives -1.
        if (left < 0) left = 0;
    }
    return "a WAV of more chunks than any sound has";
}

}  // namespace

std::string soundProblem(SDL_RWops* stream) {
    if (!stream) return "no sound";
    const Sint64 start = SDL_RWtell(stream);
    const Sint64 size = SDL_RWsize(stream);
    std::uint8_t magic[4] = {0, 0, 0, 0};
    std::string problem;
    // With start at 0 or more, size <= start also catches a negative size, SDL's error result.
    if (start < 0 || size <= start || SDL_RWread(stream, magic, 1, 4) != 4) {
        problem = "an empty sound";
    } else if (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "WAVE", 4) == 0) {
        // wavProblem reads the header itself, and its byte count runs from start.
        SDL_RWseek(stream, start, RW_SEEK_SET);
        problem = wavProblem(stream, size - start, magic[0] == 'W');
    } else if (!std::memcmp(magic, "OggS", 4) || !std::memcmp(magic, "ID3", 3) ||
               (magic[0] == 0xFF && (magic[1] & 0xE6) == 0xE2)) {
        // Ogg (Vorbis or Opus) and MP3, an ID3 tag or an MPEG layer III frame first: the mixer's own.
    } else {
        // A second byte of 0xFB masks to 0xE2 and passes as MP3; 0xF1 masks to 0xE0 and ends here.
        problem = "none of the sounds the game plays (Ogg, WAV or MP3)";
    }
    SDL_RWseek(stream, start, RW_SEEK_SET);
    return problem;
}

}  // namespace engine
