/*
 * Turns the argument list into a PreviewOptions in one left-to-right pass. Each argument is either
 * set aside as positional or matched against a table of known names, paired with its value, and
 * stored by the branch for that name. The small parsers above the loop return false on malformed
 * text, while the branches check ranges and word the error. The list of given names serves both
 * the duplicate check here and the caller's check of which options suit the input. After a false
 * return the result may be half filled, so it must not be used.
 */
#include "PreviewOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/base/DecimalNumber.h"

namespace preview {

namespace {

// The whole string has to be consumed, so "12px" fails, and so does a number too large for int. A
// leading '-' parses, which leaves negative values to the callers' range checks; a leading '+'
// does not.
bool parseInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && !s.empty();
}

bool parseFloat(const std::string& s, float& out) {
    std::string_view t(s);
    // One leading '+' is dropped, but not in front of '-', so "+-3" is not turned into "-3".
    if (!t.empty() && t[0] == '+' && t.size() > 1 && t[1] != '-') t.remove_prefix(1);
    return engine::parseWholeDecimal(t, out) && std::isfinite(out);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The leading '#' is optional. The colour is assigned only once all six digits have passed:
// "#1A2B3C" gives 26, 43, 60.
bool parseColor(std::string s, engine::Color3B& out) {
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6) return false;
    int v[6];
    for (int i = 0; i < 6; ++i)
        if ((v[i] = hexDigit(s[static_cast<std::size_t>(i)])) < 0) return false;
    out = {static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
           static_cast<std::uint8_t>(v[4] * 16 + v[5])};
    return true;
}

// Splits at the first x, so in "800x600x2" the second part is "600x2" and fails. The width may
// already be written when the height fails.
bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseInt(s.substr(0, x), w) && parseInt(s.substr(x + 1), h);
}

// A name listed here also needs its own branch in parseOptions; without one its value would be
// accepted and then dropped.
constexpr const char* kValueOptions[] = {"--frame", "--animation", "--time",       "--skin",     "--scale",
                                         "--text",  "--size",      "--background", "--resources"};

}  // namespace

bool PreviewOptions::has(const std::string& name) const {
    return std::find(given.begin(), given.end(), name) != given.end();
}

const char* usageLine() {
    return "usage: kobar-preview INPUT OUT.png [--frame N] [--animation NAME] [--time T] [--skin NAME] "
           "[--scale S] [--text \"...\"] [--size WxH] [--background RRGGBB] [--resources DIR]";
}

bool parseOptions(const std::vector<std::string>& args, PreviewOptions& out, std::string& error) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns at once, without INPUT or OUT.png, so callers must test help before using the
        // paths. An error in an earlier argument still comes first.
        if (a == "--help" || a == "-h") {
            out.help = true;
            return true;
        }
        if (a.size() < 2 || a[0] != '-' || a == "-") {
            positional.push_back(a);
            continue;
        }
        // "--name=value" is taken as well as "--name value".
        std::string name = a, value;
        bool inlineValue = false;
        // Only the first '=' splits, so --text=a=b gives the value "a=b".
        if (const auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        if (std::find(std::begin(kValueOptions), std::end(kValueOptions), name) == std::end(kValueOptions)) {
            error = "unknown option " + name + " (kobar-preview --help lists the options)";
            return false;
        }
        // The name is compared without its value, so --time=1 followed by --time 2 is caught too.
        if (out.has(name)) {
            error = name + " given twice";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: a negative number reaches the
            // range check, and --text --help draws the text "--help".
            value = args[++i];
        }
        out.given.push_back(name);

        if (name == "--frame") {
            int f = 0;
            if (!parseInt(value, f) || f < 0 || f > kMaxFrame) {
                error = "--frame must be a whole number from 0 to " + std::to_string(kMaxFrame) + ", not \"" +
                        value + "\"";
                return false;
            }
            out.frame = f;
        } else if (name == "--time") {
            float t = 0;
            if (!parseFloat(value, t) || t < 0 || t > kMaxTime) {
                error = "--time must be a number of seconds from 0 to " + std::to_string(int(kMaxTime)) +
                        ", not \"" + value + "\"";
                return false;
            }
            out.time = t;
        } else if (name == "--scale") {
            float s = 0;
            if (!parseFloat(value, s) || s <= 0 || s > 100) {
                error = "--scale must be a number above 0 and at most 100, not \"" + value + "\"";
                return false;
            }
            out.scale = s;
        } else if (name == "--size") {
            int w = 0, h = 0;
            if (!parseSize(value, w, h) || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
                error = "--size must be WxH with each side from 1 to " + std::to_string(kMaxSide) +
                        ", not \"" + value + "\"";
                return false;
            }
            out.width = w;
            out.height = h;
        } else if (name == "--background") {
            engine::Color3B c;
            if (!parseColor(value, c)) {
                error = "--background must be six hex digits RRGGBB, not \"" + value + "\"";
                return false;
            }
            // Catches an empty value for the plain string options below; the branches above word
            // their own errors.
            out.background = c;
        } else if (value.empty()) {
            error = name + " needs a value";
            return false;
        } else if (name == "--animation") {
            out.animation = value;
        } else if (name == "--skin") {
            out.skin = value;
        } else if (name == "--text") {
            out.text = value;
        } else if (name == "--resources") {
            out.resources = value;
        }
    }
    // Counted after the loop, so options may stand before, between or after the two paths.
    if (positional.size() < 2) {
        error = positional.empty() ? "no INPUT and OUT.png given" : "no OUT.png given";
        return false;
    }
    if (positional.size() > 2) {
        error = "unexpected argument \"" + positional[2] + "\" (one INPUT and one OUT.png)";
        return false;
    }
    out.input = positional[0];
    out.output = positional[1];
    return true;
}

}  // namespace preview
