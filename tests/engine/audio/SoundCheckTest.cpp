/*
 * Assembles small sound files byte by byte in memory and checks which ones soundProblem lets
 * through to the mixer. The builders nest: integers go into chunks, chunks into a RIFF wrapper,
 * and a chunk can be made to claim a size other than its real one. Each case goes through
 * problemOf, which also checks that the stream is back at its start afterwards.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>

#include "engine/audio/SoundCheck.h"

using namespace engine;

namespace {

// Lowest byte first, as RIFF stores numbers: 8000 is 0x1F40 and becomes 40 1F 00 00.
std::string le32(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}
std::string le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
// A negative size means the body's real length; any other value is written as given, so a header
// can claim more than follows it.
std::string chunk(const char* name, const std::string& body, std::int64_t size = -1) {
    return name +
           le32(size < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(size)) + body;
}
// The defaults give 8000 * 1 * 16 / 8 = 16000 bytes per second and 2 bytes per frame. For the
// 4000000000 Hz case the byte rate wraps round, which unsigned arithmetic defines.
std::string format(unsigned channels = 1, std::uint32_t rate = 8000, unsigned bits = 16) {
    return chunk("fmt ", le16(1) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                             le16(channels * bits / 8) + le16(bits));
}
std::string wav(const std::string& chunks) {
    // The added 4 is the form type WAVE, which the RIFF size includes.
    return "RIFF" + le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string problemOf(const std::string& bytes) {
    // The stream reads the string's memory directly, so the bytes must outlive it; here they last
    // for the whole call.
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // SDL gives no stream for zero bytes, so the empty case reaches soundProblem as null.
    if (!in) return soundProblem(nullptr);
    const std::string problem = soundProblem(in);
    // The mixer reads from the stream's current position, so a check that left it further on would
    // hide the header.
    EXPECT_EQ(SDL_RWtell(in), 0) << "the stream is put back for the mixer";
    SDL_RWclose(in);
    return problem;
}

// The mixer allocates what a WAV's data chunk claims: a header that lies is refused before it.
TEST(SoundCheck, AWavMustHoldAPlayableFormatAndItsDataWithinTheFile) {
    const std::string samples(64, '\0');
    const struct {
        const char* what;
        std::string bytes;
        const char* refused;  // nullptr: it goes to the mixer
    } cases[] = {
        {"a wav", wav(format() + chunk("data", samples)), nullptr},
        {"a wav with a list chunk first", wav(chunk("LIST", "INFOxxxx") + format() + chunk("data", samples)),
         nullptr},
        {"a wav of an odd-sized chunk, padded",
         wav(chunk("junk", "abc") + std::string(1, '\0') + format() + chunk("data", samples)), nullptr},
        {"data claiming 4 GiB", wav(format() + chunk("data", samples, 0xF9FA0000u)),
         "a WAV cut short: its data chunk claims 4193910784 bytes, 64 are left"},
        {"no format", wav(chunk("data", samples)), "data comes before its format"},
        {"no data", wav(format()), "no data chunk"},
        {"no channels", wav(format(0) + chunk("data", samples)), "a WAV of 0 channels"},
        {"a rate of 4 GHz", wav(format(2, 4000000000u) + chunk("data", samples)), "at 4000000000 Hz"},
        {"a chunk past the end", wav(format() + chunk("LIST", "x", 100000)),
         "its LIST chunk claims 100000 bytes"},
        {"riff that is not a wav", "RIFF" + le32(4) + "AVI ", "not a WAV"},
        {"cut in its header", "RIFF\x10", "cut short in its header"},
        {"a wav from its form type", "WAVE" + format() + chunk("data", samples), nullptr},
        {"a wav from its form type whose data claims 4 GiB",
         "WAVE" + format() + chunk("data", samples, 0xFFFFFFFFu), "its data chunk claims 4294967295 bytes"},
        {"an mp3 with its tag", "ID3\x04" + std::string(60, '\0'), nullptr},
        {"an mp3 frame", "\xFF\xFB\x90\x64" + std::string(60, '\0'), nullptr},
        {"a flac, under any name", "fLaC" + std::string(60, '\x01'), "none of the sounds the game plays"},
        {"a module or anything else", "X:1\nT:tune\n" + std::string(40, 'a'), "none of the sounds"},
        {"an ogg (the mixer's own to check)", "OggS" + std::string(60, '\x01'), nullptr},
        {"nothing", "", "no sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = problemOf(c.bytes);
        // An empty problem means acceptance. A refusal only has to contain the given text, so the
        // cases can quote just the part that matters.
        if (!c.refused) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.refused), std::string::npos) << problem;
        }
    }
}

}  // namespace
