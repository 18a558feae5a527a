#pragma once

#include <string_view>
#include <system_error>

namespace engine {

struct DecimalResult {
    const char* ptr;  // one past the last character read; first when nothing was read
    std::errc ec;     // invalid_argument: no number; result_out_of_range: too large or too small
};

// Reads a number as std::from_chars does for floating point in its general format: an optional '-',
// decimal digits with an optional point and exponent, or "inf", "infinity", "nan", "nan(...)" in
// any case. No leading '+' or spaces, no hex. The result is the nearest value (ties to even), from
// any number of digits, in any locale. A number whose nearest value overflows or is zero although
// the digits are not is out of range; out is left alone whenever ec is not zero.
//
// Libraries of the phone's and the browser's generation have no floating-point from_chars, and
// strtod reads a point or a comma depending on the locale.
DecimalResult parseDecimal(const char* first, const char* last, double& out);
DecimalResult parseDecimal(const char* first, const char* last, float& out);

// True when the whole of text is one number as above (inf and nan included: callers that need a
// finite value check it).
bool parseWholeDecimal(std::string_view text, double& out);
bool parseWholeDecimal(std::string_view text, float& out);

}  // namespace engine
