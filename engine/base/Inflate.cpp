#include "engine/base/Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace engine {

bool isCompressed(std::string_view bytes) {
    if (bytes.size() < 2) return false;
    const unsigned b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0x1f && b1 == 0x8b) return true;
    // A zlib header: deflate with a window of at most 32 KiB, and a check that makes it a multiple of 31.
    return (b0 & 0x0f) == 8 && (b0 >> 4) <= 7 && (b0 * 256 + b1) % 31 == 0;
}

std::optional<std::string> inflateCompressed(std::string_view bytes, std::size_t maxBytes,
                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    z_stream z{};
    // 32 added to the window bits: zlib tells a gzip member from a zlib stream by its header.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return fail("zlib cannot start");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 0xFFFFFFFFu));
    std::string out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t got = sizeof chunk - z.avail_out;
        if (out.size() + got > maxBytes) {
            inflateEnd(&z);
            return fail("inflates to more than " + std::to_string(maxBytes) + " bytes");
        }
        out.append(chunk, got);
    }
    const std::string why = z.msg ? z.msg : "";
    inflateEnd(&z);
    if (rc == Z_STREAM_END) return out;
    // No progress with room to write: the input ended before the stream did.
    if (rc == Z_BUF_ERROR) return fail("the compressed stream is cut short");
    return fail("the compressed stream is damaged" + (why.empty() ? std::string() : " (" + why + ")"));
}

}  // namespace engine
