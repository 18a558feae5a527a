#include "engine/base/DecimalNumber.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace engine {
namespace {

// Past this many significant digits the rest only counts as "more than nothing": a value halfway
// between two doubles never needs more than 767 of them.
constexpr std::size_t kMaxDigits = 800;
// Larger exponents all overflow or underflow; the cap keeps the arithmetic in range.
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

template <class T>
struct Format;

template <>
struct Format<double> {
    using Bits = std::uint64_t;
    static constexpr int kMantissa = 53;        // bits, the implicit one included
    static constexpr int kMinExponent = -1074;  // of the lowest mantissa bit
    static constexpr int kBias = 1023;
    static constexpr int kMaxField = 2047;   // the exponent field of inf and nan
    static constexpr int kExactPowers = 22;  // 10^22 is the last power of ten a double holds exactly
    static constexpr int kMaxDecade = 310;   // 10^310 overflows ...
    static constexpr int kMinDecade = -330;  // ... and below 10^-330 everything rounds to zero
    static double power(int n) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        return kPowers[n];
    }
};

template <>
struct Format<float> {
    using Bits = std::uint32_t;
    static constexpr int kMantissa = 24;
    static constexpr int kMinExponent = -149;
    static constexpr int kBias = 127;
    static constexpr int kMaxField = 255;
    static constexpr int kExactPowers = 10;
    static constexpr int kMaxDecade = 40;
    static constexpr int kMinDecade = -50;
    static float power(int n) {
        static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
        return kPowers[n];
    }
};

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 U128;  // GCC's and clang's, on 64-bit machines and wasm
#endif

// An unsigned integer of any size, just what the exact division below needs.
class BigInt {
public:
    explicit BigInt(std::uint32_t v) {
        if (v) limbs_.push_back(v);
    }

    void mulAdd(std::uint32_t mul, std::uint32_t add) {
        std::uint64_t carry = add;
        for (std::uint32_t& l : limbs_) {
            const std::uint64_t t = std::uint64_t{l} * mul + carry;
            l = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    void mulPow10(std::int64_t n) {
        static constexpr std::uint32_t kSmall[] = {1,      10,      100,      1000,     10000,
                                                   100000, 1000000, 10000000, 100000000};
        for (; n >= 9; n -= 9) mulAdd(1000000000, 0);
        if (n > 0) mulAdd(kSmall[n], 0);
    }

    void shiftLeft(int bits) {
        if (limbs_.empty() || bits <= 0) return;
        const int rest = bits % 32;
        if (rest) {
            std::uint32_t carry = 0;
            for (std::uint32_t& l : limbs_) {
                const std::uint32_t next = l >> (32 - rest);
                l = (l << rest) | carry;
                carry = next;
            }
            if (carry) limbs_.push_back(carry);
        }
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0u);
    }

    int bitLength() const {
        if (limbs_.empty()) return 0;
        return static_cast<int>(32 * (limbs_.size() - 1)) + 32 - std::countl_zero(limbs_.back());
    }

    void shiftRightOne() {
        std::uint32_t carry = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            const std::uint32_t next = limbs_[i] << 31;
            limbs_[i] = (limbs_[i] >> 1) | carry;
            carry = next;
        }
        if (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

    bool isZero() const { return limbs_.empty(); }

#ifdef __SIZEOF_INT128__
    bool fits128() const {
        return limbs_.size() <= 4;
    }
    U128 to128() const {
        U128 v = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) v = (v << 32) | limbs_[i];
        return v;
    }
#endif

    bool atLeast(const BigInt& o) const {
        if (limbs_.size() != o.limbs_.size()) return limbs_.size() > o.limbs_.size();
        for (std::size_t i = limbs_.size(); i-- > 0;)
            if (limbs_[i] != o.limbs_[i]) return limbs_[i] > o.limbs_[i];
        return true;
    }

    // *this -= o, with *this >= o.
    void subtract(const BigInt& o) {
        std::uint32_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::uint64_t sub = std::uint64_t{i < o.limbs_.size() ? o.limbs_[i] : 0u} + borrow;
            borrow = std::uint64_t{limbs_[i]} < sub ? 1u : 0u;
            limbs_[i] =
                static_cast<std::uint32_t>(std::uint64_t{limbs_[i]} + (std::uint64_t{borrow} << 32) - sub);
        }
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

private:
    std::vector<std::uint32_t> limbs_;  // least significant first
};

// num / den when the quotient is below 2^(topBit + 1); num keeps the remainder.
std::uint64_t divide(BigInt& num, const BigInt& den, int topBit) {
#ifdef __SIZEOF_INT128__
    // Most numbers of up to 19 digits end up here: one machine division.
    if (num.fits128() && den.fits128()) {
        const U128 n = num.to128(), d = den.to128();
        num = BigInt(n % d == 0 ? 0u : 1u);  // only whether a remainder is left matters
        return static_cast<std::uint64_t>(n / d);
    }
#endif
    std::uint64_t q = 0;
    BigInt shifted = den;
    shifted.shiftLeft(topBit);
    for (int i = topBit; i >= 0; --i) {
        if (num.atLeast(shifted)) {
            num.subtract(shifted);
            q |= std::uint64_t{1} << i;
        }
        shifted.shiftRightOne();
    }
    return q;
}

struct Decimal {
    bool negative = false;
    char digits[kMaxDigits + 1];  // significant digits, no leading zeros
    std::size_t count = 0;
    std::int64_t exponent = 0;  // the value is digits * 10^exponent
    bool sticky = false;        // a non-zero digit was dropped past kMaxDigits
};

enum class Kind { None, Number, Infinity, NotANumber };

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWith(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || lower(*p) != *word) return false;
    return true;
}

// Moves p past the number at p; leaves it at the start when there is none.
Kind scan(const char*& p, const char* last, Decimal& d) {
    const char* const start = p;
    if (p != last && *p == '-') {
        d.negative = true;
        ++p;
    }
    if (startsWith(p, last, "inf")) {
        p += startsWith(p, last, "infinity") ? 8 : 3;
        return Kind::Infinity;
    }
    if (startsWith(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        return Kind::NotANumber;
    }
    bool any = false;
    auto digit = [&d, &any](char c, bool fraction) {
        any = true;
        if (d.count == 0 && c == '0') {
            if (fraction) --d.exponent;
        } else if (d.count < kMaxDigits) {
            d.digits[d.count++] = c;
            if (fraction) --d.exponent;
        } else {
            if (c != '0') d.sticky = true;
            if (!fraction) ++d.exponent;
        }
    };
    for (; p != last && isDigit(*p); ++p) digit(*p, false);
    if (p != last && *p == '.')
        for (++p; p != last && isDigit(*p); ++p) digit(*p, true);
    if (!any) {
        p = start;
        return Kind::None;
    }
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool down = q != last && *q == '-';
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            std::int64_t e = 0;
            for (; q != last && isDigit(*q); ++q)
                if (e < kExponentCap) e = e * 10 + (*q - '0');
            d.exponent += down ? -e : e;
            p = q;
        }
    }
    return Kind::Number;
}

template <class T>
std::errc convert(Decimal& d, T& out) {
    using F = Format<T>;
    using Bits = typename F::Bits;
    constexpr int P = F::kMantissa;
    if (d.sticky) {
        // One more digit below all the kept ones stands for the dropped ones: it lies strictly
        // between the same two neighbours, so it rounds the same way.
        d.digits[d.count++] = '1';
        --d.exponent;
    } else {
        while (d.count > 0 && d.digits[d.count - 1] == '0') {
            --d.count;
            ++d.exponent;
        }
    }
    if (d.count == 0) {
        out = d.negative ? -T(0) : T(0);
        return {};
    }
    const std::int64_t decade =
        static_cast<std::int64_t>(d.count) + d.exponent;  // 10^(decade-1) <= value < 10^decade
    if (decade - 1 > F::kMaxDecade || decade < F::kMinDecade) return std::errc::result_out_of_range;

    // Small integers times exact powers of ten: one correctly rounded operation.
    if (d.count <= 19 && d.exponent >= -F::kExactPowers && d.exponent <= F::kExactPowers) {
        std::uint64_t m = 0;
        for (std::size_t i = 0; i < d.count; ++i) m = m * 10 + static_cast<std::uint64_t>(d.digits[i] - '0');
        if (m <= (std::uint64_t{1} << P)) {
            T x = static_cast<T>(m);
            const int e = static_cast<int>(d.exponent);
            x = e < 0 ? x / F::power(-e) : x * F::power(e);
            out = d.negative ? -x : x;
            return {};
        }
    }

    // Otherwise exactly: num / den = the value, scaled by 2^-s so that the quotient holds the
    // mantissa and one bit more; the remainder says whether anything lies below that bit.
    BigInt num(0), den(1);
    std::size_t i = 0;
    for (; i + 9 <= d.count; i += 9) {
        std::uint32_t chunk = 0;
        for (std::size_t j = i; j < i + 9; ++j)
            chunk = chunk * 10 + static_cast<std::uint32_t>(d.digits[j] - '0');
        num.mulAdd(1000000000, chunk);
    }
    for (; i < d.count; ++i) num.mulAdd(10, static_cast<std::uint32_t>(d.digits[i] - '0'));
    if (d.exponent >= 0)
        num.mulPow10(d.exponent);
    else
        den.mulPow10(-d.exponent);
    int s = num.bitLength() - den.bitLength() - (P + 1);
    if (s < F::kMinExponent - 1) s = F::kMinExponent - 1;  // subnormal: fewer mantissa bits
    if (s >= 0)
        den.shiftLeft(s);
    else
        num.shiftLeft(-s);
    std::uint64_t q = divide(num, den, P + 1);
    bool below = !num.isZero();
    if (q >> (P + 1)) {
        below = below || (q & 1);
        q >>= 1;
        ++s;
    }
    std::uint64_t m = q >> 1;
    if ((q & 1) && (below || (m & 1))) ++m;  // to nearest, ties to even
    int k = s + 1;                           // the value is m * 2^k
    if (m >> P) {
        m >>= 1;
        ++k;
    }
    if (m == 0) return std::errc::result_out_of_range;
    Bits bits = static_cast<Bits>(m);
    if (m >> (P - 1)) {
        const int field = k + (P - 1) + F::kBias;
        if (field >= F::kMaxField) return std::errc::result_out_of_range;
        bits = (static_cast<Bits>(field) << (P - 1)) | (bits & ((Bits{1} << (P - 1)) - 1));
    }
    if (d.negative) bits |= Bits{1} << (sizeof(Bits) * 8 - 1);
    std::memcpy(&out, &bits, sizeof out);
    return {};
}

template <class T>
DecimalResult parse(const char* first, const char* last, T& out) {
    Decimal d;
    const char* p = first;
    switch (scan(p, last, d)) {
        case Kind::None: return {first, std::errc::invalid_argument};
        case Kind::Infinity:
            out = d.negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
            return {p, std::errc{}};
        case Kind::NotANumber:
            out = d.negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
            return {p, std::errc{}};
        case Kind::Number: break;
    }
    return {p, convert(d, out)};
}

template <class T>
bool parseWhole(std::string_view text, T& out) {
    T value{};
    const char* last = text.data() + text.size();
    const DecimalResult r = parse(text.data(), last, value);
    if (r.ec != std::errc{} || r.ptr != last) return false;
    out = value;
    return true;
}

}  // namespace

DecimalResult parseDecimal(const char* first, const char* last, double& out) {
    return parse(first, last, out);
}
DecimalResult parseDecimal(const char* first, const char* last, float& out) {
    return parse(first, last, out);
}
bool parseWholeDecimal(std::string_view text, double& out) {
    return parseWhole(text, out);
}
bool parseWholeDecimal(std::string_view text, float& out) {
    return parseWhole(text, out);
}

}  // namespace engine
