#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace engine {

// 64-bit FNV-1a over values fed in a fixed order, for determinism checks: two runs, on any machine,
// that went the same way give the same hash. Numbers go in as little-endian bytes whatever the
// processor, floats by their exact bits, texts with their length first so "ab","c" differs from
// "a","bc". Feed no pointers, sizes of types or anything the build decides.
class StateHasher {
public:
    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;

    void addBytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= kPrime;
        }
    }
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= static_cast<unsigned char>(v >> (8 * i));
            hash_ *= kPrime;
        }
    }
    void add(std::int64_t v) { add(static_cast<std::uint64_t>(v)); }
    void add(int v) { add(static_cast<std::int64_t>(v)); }
    void add(bool v) { add(static_cast<std::uint64_t>(v ? 1 : 0)); }
    // By their exact bits (memcpy: the page's libc++ has no std::bit_cast).
    void add(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add(static_cast<std::uint64_t>(bits));
    }
    void add(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void add(std::string_view text) {
        add(static_cast<std::uint64_t>(text.size()));
        addBytes(text.data(), text.size());
    }
    void add(const char* text) { add(std::string_view(text)); }

    std::uint64_t value() const { return hash_; }
    // Sixteen lowercase hexadecimal digits.
    std::string hex() const {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string out(16, '0');
        for (int i = 0; i < 16; ++i)
            out[static_cast<std::size_t>(15 - i)] = kDigits[(hash_ >> (4 * i)) & 0xf];
        return out;
    }

private:
    std::uint64_t hash_ = kOffsetBasis;
};

}  // namespace engine
