#include "engine/render/ImageHeader.h"

#include <SDL_rwops.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace engine {
namespace {

// Larger sides are refused here as everywhere else: no texture that big can be drawn.
constexpr std::uint32_t kMaxSide = 16384;

std::uint32_t bigEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

struct Size2 {
    int width, height;
};

std::optional<Size2> checked(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    return Size2{static_cast<int>(width), static_cast<int>(height)};
}

// Signature, then the IHDR chunk first of all: its length, its name, width and height.
std::optional<Size2> readPng(SDL_RWops* in) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::uint8_t head[24];
    if (SDL_RWread(in, head, 1, sizeof head) != sizeof head) return std::nullopt;
    if (std::memcmp(head, kSignature, 8) != 0 || bigEndian(head + 8, 4) != 13 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return checked(bigEndian(head + 16, 4), bigEndian(head + 20, 4));
}

// Markers up to the first start-of-frame, which holds precision, height and width. Reaching the
// scan or the end first means there is no frame header to trust.
std::optional<Size2> readJpeg(SDL_RWops* in) {
    std::uint8_t b[2];
    if (SDL_RWread(in, b, 1, 2) != 2 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    for (int segments = 0; segments < 1024; ++segments) {
        std::uint8_t marker = 0;
        do {
            if (SDL_RWread(in, &marker, 1, 1) != 1) return std::nullopt;
        } while (marker == 0xFF);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
        if (SDL_RWread(in, b, 1, 2) != 2) return std::nullopt;
        const std::uint32_t length = bigEndian(b, 2);
        if (length < 2) return std::nullopt;
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            std::uint8_t frame[5];
            if (length < 2 + sizeof frame || SDL_RWread(in, frame, 1, sizeof frame) != sizeof frame)
                return std::nullopt;
            return checked(bigEndian(frame + 3, 2), bigEndian(frame + 1, 2));
        }
        if (SDL_RWseek(in, length - 2, RW_SEEK_CUR) < 0) return std::nullopt;
        // The next byte must open a marker again.
        std::uint8_t next = 0;
        if (SDL_RWread(in, &next, 1, 1) != 1 || next != 0xFF) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

ImageHeader readImageHeader(SDL_RWops* stream) {
    ImageHeader header;
    if (!stream) return header;
    const Sint64 start = SDL_RWtell(stream);
    std::uint8_t first[2] = {0, 0};
    std::optional<Size2> size;
    if (SDL_RWread(stream, first, 1, 2) == 2) {
        SDL_RWseek(stream, start, RW_SEEK_SET);
        if (first[0] == 0x89 && first[1] == 'P') {
            header.format = ImageFormat::Png;
            size = readPng(stream);
        } else if (first[0] == 0xFF && first[1] == 0xD8) {
            header.format = ImageFormat::Jpeg;
            size = readJpeg(stream);
        }
    }
    SDL_RWseek(stream, start, RW_SEEK_SET);
    if (size) {
        header.width = size->width;
        header.height = size->height;
    }
    return header;
}

}  // namespace engine
