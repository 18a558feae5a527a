// libFuzzer target for the decimal number reader: any bytes, read as a double and as a float, must
// give what the standard library's reader gives (GCC's, which has floating-point from_chars): the
// same stop, the same error and the same bits.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/base/DecimalNumber.h"

namespace {

template <class T>
void agree(const char* first, const char* last) {
    T ours = 3, theirs = 3;
    const engine::DecimalResult a = engine::parseDecimal(first, last, ours);
    const auto b = std::from_chars(first, last, theirs);
    if (a.ptr != b.ptr || a.ec != b.ec) __builtin_trap();
    // Any NaN is a NaN: only its sign is compared.
    if (ours != ours && theirs != theirs) {
        if (std::signbit(ours) != std::signbit(theirs)) __builtin_trap();
    } else if (std::memcmp(&ours, &theirs, sizeof ours) != 0) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* first = reinterpret_cast<const char*>(data);
    agree<double>(first, first + size);
    agree<float>(first, first + size);
    return 0;
}
