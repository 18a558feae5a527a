/*
 * Evaluates small arithmetic expressions with named variables, formats numbers as short text and
 * draws repeatable pseudo-random values. The parser has one method per precedence level, from the
 * ternary down to single values, and each returns its result directly while moving a shared
 * position through the text. Errors are not thrown: the first one is stored, the position jumps to
 * the end, and the pending calls unwind with dummy values until the top level reports it. The rnd
 * function in expressions hashes its arguments, so the same arguments give the same number on each
 * run.
 */
#include "Expression.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

double clamp01(double x) {
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}

// Recursive-descent parser that evaluates as it reads; templates are tiny, so no tree is built.
class Parser {
public:
    Parser(const std::string& text, const Scope& scope) : text_(text), scope_(scope) {}

    // Text left over after a full expression is an error: "1 2" reads 1 and then fails on the 2.
    // The caller's error string is written only on failure.
    std::optional<double> run(std::string& error) {
        double v = ternary();
        skipSpace();
        if (error_.empty() && pos_ != text_.size()) fail("unexpected '" + text_.substr(pos_, 1) + "'");
        if (!error_.empty()) {
            error = error_ + " in expression '" + text_ + "'";
            return std::nullopt;
        }
        return v;
    }

private:
    // Keeps the first message, since later ones are mere consequences. At the end of the text no
    // token matches any more, so loops stop and the recursion unwinds without extra checks in each
    // method.
    void fail(const std::string& message) {
        if (error_.empty()) error_ = message;
        pos_ = text_.size();
    }
    void skipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Compares only the start of the remaining text, so a longer operator has to be tried before a
    // shorter one that begins it. Spaces are skipped even when the token does not match.
    bool accept(const char* token) {
        skipSpace();
        size_t n = std::strlen(token);
        if (text_.compare(pos_, n, token) == 0) {
            pos_ += n;
            return true;
        }
        return false;
    }

    // Both branches are evaluated, because reading and evaluating are one step. With x at 0, "x ==
    // 0 ? 0 : 1 / x" still fails with a division by zero.
    double ternary() {
        double c = logicalOr();
        if (accept("?")) {
            double a = ternary();
            if (!accept(":")) fail("expected ':'");
            double b = ternary();
            return c != 0 ? a : b;
        }
        return c;
    }
    // The right side is evaluated even when the left already decides, as in logicalAnd. The result
    // is exactly 1 or 0.
    double logicalOr() {
        double v = logicalAnd();
        while (accept("||")) {
            double r = logicalAnd();
            v = (v != 0 || r != 0) ? 1 : 0;
        }
        return v;
    }
    double logicalAnd() {
        double v = comparison();
        while (accept("&&")) {
            double r = comparison();
            v = (v != 0 && r != 0) ? 1 : 0;
        }
        return v;
    }
    // Equality and ordering share one level and group from the left, so "3 > 2 > 1" becomes 1 > 1
    // and gives 0.
    double comparison() {
        double v = sum();
        for (;;) {
            // The two-character forms come first; otherwise "<=" would be taken as "<" and the "="
            // would be left behind as an error.
            if (accept("<="))
                v = v <= sum() ? 1 : 0;
            else if (accept(">="))
                v = v >= sum() ? 1 : 0;
            else if (accept("=="))
                v = v == sum() ? 1 : 0;
            else if (accept("!="))
                v = v != sum() ? 1 : 0;
            else if (accept("<"))
                v = v < sum() ? 1 : 0;
            else if (accept(">"))
                v = v > sum() ? 1 : 0;
            else
                return v;
        }
    }
    double sum() {
        double v = product();
        for (;;) {
            if (accept("+"))
                v += product();
            else if (accept("-"))
                v -= product();
            else
                return v;
        }
    }
    double product() {
        double v = unary();
        for (;;) {
            if (accept("*")) {
                v *= unary();
            } else if (accept("/")) {
                double d = unary();
                if (d == 0)
                    fail("division by zero");
                else
                    v /= d;
            } else if (accept("%")) {
                // The remainder takes the sign of the divisor, unlike fmod: -1 % 4 is -1 - 4 *
                // floor(-0.25), which is 3. This lets negative values wrap around evenly.
                double d = unary();
                if (d == 0)
                    fail("modulo by zero");
                else
                    v = v - d * std::floor(v / d);
            } else {
                return v;
            }
        }
    }
    double unary() {
        if (accept("-")) return -unary();
        if (accept("+")) return unary();
        if (accept("!")) return unary() == 0 ? 1 : 0;
        return primary();
    }
    double primary() {
        skipSpace();
        if (pos_ >= text_.size()) {
            fail("unexpected end");
            return 0;
        }
        char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            double v = ternary();
            if (!accept(")")) fail("expected ')'");
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::string name = identifier();
            // A name before a parenthesis is a function, so a variable may share a function's
            // name. The constant pi is tested before the scope, so a variable called pi is never
            // looked up.
            if (accept("(")) return call(name);
            if (name == "pi") return kPi;
            auto it = scope_.find(name);
            if (it == scope_.end()) {
                fail("unknown variable '" + name + "'");
                return 0;
            }
            return it->second;
        }
        fail(std::string("unexpected '") + c + "'");
        return 0;
    }
    double number() {
        size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
            ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            // An "e" counts as an exponent only if digits follow, with or without a sign.
            // Otherwise the position goes back to the "e", so "2e+x" reads 2 and the rest is
            // reported as unexpected.
            size_t save = pos_++;
            if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
            if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
                while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            } else {
                pos_ = save;
            }
        }
        std::string s = text_.substr(start, pos_ - start);
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        // The scan above accepts several dots, and strtod stops at the second one, so "1.2.3" is
        // caught here.
        if (end == s.c_str() || *end != '\0') fail("bad number '" + s + "'");
        return v;
    }
    std::string identifier() {
        size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    double call(const std::string& name) {
        std::vector<double> args;
        if (!accept(")")) {
            do {
                args.push_back(ternary());
            } while (accept(","));
            if (!accept(")")) fail("expected ')' after the arguments of " + name);
        }
        // After a failed argument the list holds dummy values, so the function is not run on them.
        if (!error_.empty()) return 0;
        return apply(name, args);
    }
    // A wrong number of arguments is recorded as an error and gives 0. Angles are in degrees both
    // ways: sin(90) is 1 and atan2(1, 0) is 90. The square root uses the absolute value, so it
    // never gets a negative input.
    double apply(const std::string& name, const std::vector<double>& a) {
        auto need = [&](size_t n) {
            if (a.size() == n) return true;
            fail(name + "() takes " + std::to_string(n) + " arguments, got " + std::to_string(a.size()));
            return false;
        };
        if (name == "sin") return need(1) ? std::sin(a[0] * kPi / 180) : 0;
        if (name == "cos") return need(1) ? std::cos(a[0] * kPi / 180) : 0;
        if (name == "atan2") return need(2) ? std::atan2(a[0], a[1]) * 180 / kPi : 0;
        if (name == "sqrt") return need(1) ? std::sqrt(std::fabs(a[0])) : 0;
        if (name == "abs") return need(1) ? std::fabs(a[0]) : 0;
        if (name == "floor") return need(1) ? std::floor(a[0]) : 0;
        if (name == "ceil") return need(1) ? std::ceil(a[0]) : 0;
        // Halves go up, also below zero: -2.5 becomes -2, where std::round would give -3.
        if (name == "round") return need(1) ? std::floor(a[0] + 0.5) : 0;
        if (name == "pow") return need(2) ? std::pow(a[0], a[1]) : 0;
        if (name == "min") return need(2) ? std::fmin(a[0], a[1]) : 0;
        if (name == "max") return need(2) ? std::fmax(a[0], a[1]) : 0;
        if (name == "clamp") return need(3) ? std::fmin(std::fmax(a[0], a[1]), a[2]) : 0;
        if (name == "lerp") return need(3) ? a[0] + (a[1] - a[0]) * a[2] : 0;
        // seg(t, a, b): where t is inside [a, b], from 0 to 1; the building block of the timelines.
        if (name == "seg")
            return need(3) ? (a[2] == a[1] ? (a[0] >= a[2] ? 1 : 0) : clamp01((a[0] - a[1]) / (a[2] - a[1])))
                           : 0;
        if (name == "smooth") {
            if (!need(1)) return 0;
            double x = clamp01(a[0]);
            // Flat at both ends and 0.5 in the middle, so a motion starts and stops gently.
            return x * x * (3 - 2 * x);
        }
        if (name == "easeout") {
            if (!need(1)) return 0;
            double x = 1 - clamp01(a[0]);
            // Fast at first, then slowing: an input of 0.5 already gives 0.875. easein is the
            // mirror image and gives 0.125.
            return 1 - x * x * x;
        }
        if (name == "easein") {
            if (!need(1)) return 0;
            double x = clamp01(a[0]);
            return x * x * x;
        }
        // back(x): overshoots a little past 1 and settles, for pop-in motion.
        if (name == "back") {
            if (!need(1)) return 0;
            // Shifted to run from -1 to 0, which makes the ends exact: input 0 gives 0 and input 1
            // gives 1. In between it passes 1; input 0.5 gives about 1.088.
            double x = clamp01(a[0]) - 1;
            const double s = 1.70158;
            return 1 + x * x * ((s + 1) * x + s);
        }
        if (name == "rnd") {
            if (a.empty()) {
                fail("rnd() needs at least one argument");
                return 0;
            }
            return hashToUnit(a.data(), static_cast<int>(a.size()));
        }
        fail("unknown function '" + name + "'");
        return 0;
    }

    // Text and scope are references, so a parser must not outlive the call that made it.
    const std::string& text_;
    const Scope& scope_;
    size_t pos_ = 0;
    std::string error_;
};

// Scrambles the bits so that close inputs give unrelated results. Each step can be undone, so two
// different inputs never give the same output.
uint64_t mix64(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

}  // namespace

std::optional<double> evaluate(const std::string& text, const Scope& scope, std::string& error) {
    return Parser(text, scope).run(error);
}

// Gives whole numbers without a decimal point and others with at most three decimals: 1.5 stays
// "1.5" and 0.12345 becomes "0.123". Infinity and NaN become "0", so the text is always a plain
// number.
std::string formatNumber(double value) {
    if (!std::isfinite(value)) return "0";
    double r = std::floor(value + 0.5);
    // Absorbs tiny rounding errors, so 2.0000000001 prints as "2". The upper bound keeps the value
    // within the range of long long for the cast.
    if (std::fabs(value - r) < 1e-9 && std::fabs(r) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(r));
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", value);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.0001 prints as "-0.000" and is trimmed to "-0", so the sign is
    // dropped here.
    if (s == "-0") s = "0";
    return s;
}

// Each value is mixed into the running hash together with its position, so the order of the
// arguments matters. A count of 0 would give the same constant each time, which is why rnd refuses
// an empty list.
double hashToUnit(const double* values, int count) {
    uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (int i = 0; i < count; ++i) {
        // Hash the value rounded to 1/1000 so 0.1 + 0.2 and 0.3 give the same draw.
        auto q = static_cast<int64_t>(std::llround(values[i] * 1000.0));
        h = mix64(h ^ static_cast<uint64_t>(q) ^ (static_cast<uint64_t>(i) << 56));
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd. The
    // result can be 0 but stays below 1.
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace assetgen
