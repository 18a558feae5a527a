/*
 * Turns figures into the short strings a report prints. The share and spread writers build on
 * format, so a NaN comes out as "-", while clock makes that test itself because it converts to
 * whole seconds first.
 */
#include "ReportText.h"

#include <cmath>
#include <cstdio>

namespace balance::text {

std::string format(const char* f, double v) {
    if (std::isnan(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

std::string percent(double share) {
    return format("%.0f%%", 100 * share);
}

std::string shareWithInterval(int part, int whole) {
    if (whole <= 0) return "-";
    const stats::Interval i = stats::wilson(part, whole);
    return format("%.0f%%", 100.0 * part / whole) + " (" + format("%.0f", 100 * i.low) + "-" +
           format("%.0f", 100 * i.high) + ")";
}

std::string spread(const stats::Spread& s, const char* f, const char* infinite) {
    if (s.n == 0) return "-";
    auto one = [&](double v) { return std::isinf(v) ? std::string(infinite) : format(f, v); };
    // When both quartiles are the same infinity the median between them is too, so the word is
    // written once instead of three times.
    if (s.n == 1 || (std::isinf(s.q1) && std::isinf(s.q3))) return one(s.median);
    return one(s.median) + " (" + one(s.q1) + "-" + one(s.q3) + ")";
}

std::string clock(double seconds) {
    if (std::isnan(seconds)) return "-";
    // Rounding comes before the split into minutes, so 59.6 becomes 60 and prints 1:00, never
    // 0:60.
    const int s = static_cast<int>(std::lround(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

std::string enemyName(int type) {
    const char* kind = type >= 17 ? "masquerade" : type >= 13 ? "big guy" : "warrior";
    return std::string(kind) + " " + std::to_string(type);
}

}  // namespace balance::text
