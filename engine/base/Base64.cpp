/*
 * Turns base64 text into bytes in a single pass. A table built at compile time gives each
 * character its six-bit value or one of two negative marks, and the decoder gathers those values
 * in one integer, writing three bytes for every four of them. What is left after the last full
 * group yields one or two more bytes, or a refusal.
 */
#include "engine/base/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace engine {
namespace {

constexpr std::int8_t kSkip = -2;
constexpr std::int8_t kBad = -1;

constexpr std::array<std::int8_t, 256> makeTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = kBad;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    for (char c : {' ', '\t', '\r', '\n'}) t[static_cast<unsigned char>(c)] = kSkip;
    return t;
}
constexpr std::array<std::int8_t, 256> kTable = makeTable();

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size() / 4 * 3 + 3, maxBytes));
    std::uint32_t bits = 0;
    int have = 0;  // sextets in `bits`
    bool padded = false;
    for (char ch : text) {
        const std::int8_t v = kTable[static_cast<unsigned char>(ch)];
        if (v == kSkip) continue;
        // This has to come before the kBad test, because '=' has no entry of its own in the table
        // and would be refused there.
        if (ch == '=') {
            padded = true;
            continue;
        }
        if (v == kBad || padded) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++have == 4) {
            if (out.size() + 3 > maxBytes) return std::nullopt;
            out.push_back(static_cast<char>(bits >> 16));
            out.push_back(static_cast<char>(bits >> 8));
            out.push_back(static_cast<char>(bits));
            bits = 0;
            have = 0;
        }
    }
    // A lone sextet carries no whole byte: the text was cut.
    if (have == 1) return std::nullopt;
    if (have > 1) {
        if (out.size() + static_cast<std::size_t>(have - 1) > maxBytes) return std::nullopt;
        // Moves the leftover bits to where a full group would hold them. "TQ" gives 19 and 16, so
        // 1232; shifted by 12 its top byte is 77, the letter M.
        bits <<= 6 * (4 - have);
        out.push_back(static_cast<char>(bits >> 16));
        if (have == 3) out.push_back(static_cast<char>(bits >> 8));
    }
    return out;
}

}  // namespace engine
