// The one number reader of every text format: nearest value, the standard library's syntax.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "engine/base/DecimalNumber.h"

namespace engine {
namespace {

// Gives a value's raw bits in an integer of the same size. Comparing bits tells -0 from 0 and
// catches an error in the last place that printed output could hide.
template <class T>
auto bitsOf(T v) {
    std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t> b;
    std::memcpy(&b, &v, sizeof v);
    return b;
}

TEST(DecimalNumber, TrickyDoublesRoundToTheNearest) {
    // Most expected values are hexadecimal literals, which name one exact double without relying
    // on another decimal conversion. The first halfway case is 2^53 + 1, midway between 2^53 and
    // 2^53 + 2.
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"0.1", 0x1.999999999999ap-4},
        {"0.30000000000000004", 0x1.3333333333334p-2},
        {"9007199254740993", 0x1p53},                // halfway: to the even neighbour below
        {"9007199254740995", 0x1.0000000000002p53},  // halfway: to the even neighbour above
        {"9007199254740993.00000000000000000001", 0x1.0000000000001p53},
        // The same, with the deciding digit far past the digits kept.
        {"9007199254740993." + std::string(2000, '0') + "1", 0x1.0000000000001p53},
        {"9007199254740993" + std::string(2000, '0') + "e-2000", 0x1p53},
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},  // the largest subnormal
        {"2.2250738585072012e-308", 0x1p-1022},                // the smallest normal
        {"4.9406564584124654e-324", 0x0.0000000000001p-1022},
        {"2.4703282292062328e-324", 0x0.0000000000001p-1022},  // just over half the smallest
        {"1.7976931348623157e308", 0x1.fffffffffffffp1023},
        {"1.7976931348623158e308", 0x1.fffffffffffffp1023},
        {"123456789012345678901234567890", 0x1.8ee90ff6c373ep96},
        {"0.000000000000000000000000000000001e33", 1.0},
        {"1e22", 1e22},
        {"1e23", 0x1.52d02c7e14af6p76},
        {"-0.5", -0.5},
        {"37.5e-1", 3.75},
    };
    for (const auto& c : cases) {
        double out = 7;
        const char* last = c.text.data() + c.text.size();
        const DecimalResult r = parseDecimal(c.text.data(), last, out);
        // Messages are cut to 60 characters because some of the texts run past 2000 digits.
        EXPECT_EQ(r.ec, std::errc{}) << c.text.substr(0, 60);
        EXPECT_EQ(r.ptr, last) << c.text.substr(0, 60);
        EXPECT_EQ(bitsOf(out), bitsOf(c.value)) << c.text.substr(0, 60) << " gave " << out;
    }
}

TEST(DecimalNumber, TrickyFloatsRoundToTheNearestFloatNotThroughADouble) {
    // 16777217 is 2^24 + 1, halfway between two floats, and goes down to the even 2^24; 16777219
    // is halfway too and goes up to 2^24 + 4.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"16777217", 0x1p24f},
        {"16777219", 0x1.000004p24f},
        // Rounded to a double first, this would land on the halfway point and then go to even.
        {"1.00000005960464477550", 0x1.000002p0f},
        {"3.4028235e38", 0x1.fffffep127f},
        {"1.17549435e-38", 0x1p-126f},
        {"1e-45", 0x1p-149f},
        {"0.1", 0x1.99999ap-4f},
    };
    for (const auto& c : cases) {
        float out = 7;
        EXPECT_TRUE(parseWholeDecimal(c.text, out)) << c.text;
        EXPECT_EQ(bitsOf(out), bitsOf(c.value)) << c.text << " gave " << out;
    }
}

TEST(DecimalNumber, ReadsWhatTheStandardReaderReadsAndStopsWhereItStops) {
    const struct {
        const char* text;
        // Counts the characters consumed, which can be fewer than the text holds: "1e+5x" uses 4
        // and stops at the x, while "1e" uses only the 1, since an exponent without digits is not
        // part of the number.
        std::ptrdiff_t used;  // 0: refused
        std::errc ec;
    } cases[] = {
        {"", 0, std::errc::invalid_argument},
        {"-", 0, std::errc::invalid_argument},
        {"+1", 0, std::errc::invalid_argument},
        {" 1", 0, std::errc::invalid_argument},
        {".", 0, std::errc::invalid_argument},
        {"-.e5", 0, std::errc::invalid_argument},
        {"x1", 0, std::errc::invalid_argument},
        {".5", 2, {}},
        {"5.", 2, {}},
        {"1e", 1, {}},
        {"1e+", 1, {}},
        {"1e+5x", 4, {}},
        {"1,5", 1, {}},  // never a comma, whatever the locale
        {"0x10", 1, {}},
        {"00012 ", 5, {}},
        {"INF", 3, {}},
        {"-Infinity", 9, {}},
        {"infin", 3, {}},
        {"nan(abc_1)", 10, {}},
        {"nan(a-b)", 3, {}},
        {"nan(", 3, {}},
        {"1e400", 5, std::errc::result_out_of_range},
        {"-1e400", 6, std::errc::result_out_of_range},
        {"1.7976931348623159e308", 22, std::errc::result_out_of_range},
        {"1e-400", 6, std::errc::result_out_of_range},
        {"2.4703282292062327e-324", 23, std::errc::result_out_of_range},  // rounds to zero
        {"1e99999999999999999999", 22, std::errc::result_out_of_range},
        {"0e99999999999999999999", 22, {}},
    };
    for (const auto& c : cases) {
        // Starts at 7 so the check below can tell an untouched output from one that was written.
        double out = 7;
        const DecimalResult r = parseDecimal(c.text, c.text + std::strlen(c.text), out);
        // A number out of range is still consumed whole, 5 characters for "1e400", whereas
        // malformed text consumes none.
        EXPECT_EQ(r.ptr - c.text, c.used) << c.text;
        EXPECT_EQ(r.ec, c.ec) << c.text;
        if (r.ec != std::errc{}) {
            EXPECT_EQ(out, 7) << c.text << ": left alone on failure";
        }
    }
    double out = 0;
    // -0 equals 0 in a comparison, so the sign has to be asked for separately; the same goes for
    // the NaN below.
    EXPECT_TRUE(parseWholeDecimal("-0", out) && out == 0 && std::signbit(out));
    EXPECT_TRUE(parseWholeDecimal("-nan", out) && std::isnan(out) && std::signbit(out));
    EXPECT_FALSE(parseWholeDecimal("1.5 ", out));
    // The prefix reader accepts the 1 here, but the whole-text reader refuses because the e is
    // left over.
    EXPECT_FALSE(parseWholeDecimal("1e", out));
    float f = 7;
    EXPECT_FALSE(parseWholeDecimal("3.4028236e38", f));  // past the largest float
    EXPECT_FALSE(parseWholeDecimal("1e-46", f));         // under half the smallest float
    // Both refusals, too large and too small, leave the float as it was.
    EXPECT_EQ(f, 7);
}

#if defined(__cpp_lib_to_chars)
// The numbers files hold: plain decimals of every length, exponents near both ends, values that
// print back exactly, and halfway points between neighbours with a last digit nudged either way.
std::string randomText(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> pick(0, 5), digit(0, 9);
    // Room for the longest output, a halfway point with up to 779 digits after the point and its
    // exponent.
    char buf[900];
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + digit(rng));
        return s;
    };
    switch (pick(rng)) {
        case 0: {  // free form
            std::string s = (rng() & 1) ? "-" : "";
            // Between 0 and 21 digits, so a text can come out empty or without any digit, and both
            // readers must then refuse it alike.
            s += digits(static_cast<int>(rng() % 22));
            if (rng() & 1) s += "." + digits(static_cast<int>(rng() % 22));
            // Exponents run from -350 to 349, beyond both ends of what a double can hold.
            if (rng() & 1) s += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
            return s;
        }
        case 1: {  // a double as printed, at any precision
            double v;
            const std::uint64_t b = rng();
            // Random bits reach every size of number, subnormals included, where a uniform range
            // would yield mostly large values. Infinities and NaNs are swapped for 1.5.
            std::memcpy(&v, &b, sizeof v);
            if (!std::isfinite(v)) v = 1.5;
            // From 1 to 18 significant digits; 17 are enough to bring any double back exactly.
            std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(1 + rng() % 18), v);
            return buf;
        }
        case 2: {  // a float as printed
            float v;
            const auto b = static_cast<std::uint32_t>(rng());
            std::memcpy(&v, &b, sizeof v);
            if (!std::isfinite(v)) v = 1.5f;
            // From 1 to 10 significant digits; 9 are enough for any float.
            std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(1 + rng() % 10), static_cast<double>(v));
            return buf;
        }
        case 3:
        case 4: {  // halfway between two neighbouring doubles (or floats), written out exactly
            // A fresh draw, so about a third of these cases use floats.
            const bool single = pick(rng) < 2;
            double a, m;
            if (single) {
                float fa;
                // The remainder keeps the bits below those of the largest float, so the value is
                // finite and not negative, and so is its upper neighbour.
                auto b = static_cast<std::uint32_t>(rng() % 0x7f7fffffu);
                std::memcpy(&fa, &b, sizeof fa);
                a = fa;
                m = (a + static_cast<double>(std::nextafter(fa, INFINITY))) / 2;  // exact in a double
            } else {
                std::uint64_t b = rng() % 0x7fefffffffffffffull;
                std::memcpy(&a, &b, sizeof a);
                const double next = std::nextafter(a, INFINITY);
                // Halved before adding, because the sum of two neighbours near the top of the
                // range would overflow.
                m = a / 2 + next / 2;  // exact unless both are the smallest subnormals
            }
            // With 0 to 779 digits after the point, short precisions round the halfway point and
            // long ones spell it out.
            std::snprintf(buf, sizeof buf, "%.*e", static_cast<int>(rng() % 780), m);
            std::string s = buf;
            const std::size_t e = s.find('e');
            // The digit before the e is changed only when there are decimals: "5e+10" has its e at
            // position 1 and is left alone.
            if (rng() % 3 == 0 && e > 2) {  // nudge the last digit
                char& last = s[e - 1];
                // A 9 is never raised and a 0 never lowered, so no carry is needed; a 0 drawn for
                // lowering stays as it is.
                if (last < '9' && (rng() & 1))
                    ++last;
                else if (last > '0')
                    --last;
            }
            return s;
        }
        default:  // short numbers as artists and tools write them
            // A whole part from -2000 to 1999 with 1 to 6 decimals, such as -37.250.
            return std::to_string(static_cast<int>(rng() % 4000) - 2000) + "." +
                   digits(1 + static_cast<int>(rng() % 6));
    }
}

template <class T>
void agreeWithTheStandardReader(std::mt19937_64& rng, int count) {
    int differ = 0;
    // Stops after ten differences, so a broken reader does not flood the output.
    for (int i = 0; i < count && differ < 10; ++i) {
        const std::string s = randomText(rng);
        const char* last = s.data() + s.size();
        // Both outputs start at the same value, so when both readers refuse a text and leave them
        // alone, the bits still agree.
        T ours = 3, theirs = 3;
        const DecimalResult a = parseDecimal(s.data(), last, ours);
        const auto b = std::from_chars(s.data(), last, theirs);
        // Where reading stopped, the error code and the exact bits must all match; any one of them
        // differing is a failure.
        if (a.ptr != b.ptr || a.ec != b.ec || bitsOf(ours) != bitsOf(theirs)) {
            ++differ;
            ADD_FAILURE() << s.substr(0, 80) << (s.size() > 80 ? "..." : "") << ": ours " << ours << " used "
                          << a.ptr - s.data() << " ec " << static_cast<int>(a.ec) << ", the library's "
                          << theirs << " used " << b.ptr - s.data() << " ec " << static_cast<int>(b.ec);
        }
    }
}

TEST(DecimalNumber, AgreesWithTheStandardReaderOnManyRandomNumbers) {
    // A fixed seed, so a failure can be repeated. The generator is passed on by reference, so the
    // float run continues with new texts instead of repeating those of the double run.
    std::mt19937_64 rng(21);
    agreeWithTheStandardReader<double>(rng, 100000);
    agreeWithTheStandardReader<float>(rng, 100000);
}
#endif

}  // namespace
}  // namespace engine
