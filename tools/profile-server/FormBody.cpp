/*
 * Decodes a URL-encoded form body into uniquely named text fields. The body is split at '&' and
 * '=' before anything is decoded, so an escaped "%26" or "%3D" stays part of its text. Decoded
 * names and values must then pass the text, length and repeat checks, and the first failure yields
 * an error and no form. parseInteger and isHexId are for checking single values and take no part
 * in the parsing.
 */
#include "FormBody.h"

#include <charconv>

namespace profile_server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> decodeFormText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, an 'A', while
            // "%4" at the end is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Accepts well-formed UTF-8 without zero bytes. Other control characters, line breaks included,
// pass.
bool isCleanText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == 0) return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The lead byte's high bits tell how many continuation bytes follow, and each of those
        // adds six bits. C3 A9 starts with 3 and becomes 3 * 64 + 0x29 = 0xE9.
        int extra = 0;
        unsigned long cp = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr unsigned long kMinForLength[] = {0, 0x80, 0x800, 0x10000};
        // Refuses a character written longer than it needs to be, such as C0 AF for 0x2F, as well
        // as surrogates and values past the end of Unicode.
        if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Both limits are inclusive. A number too large for long long fails through ec, and trailing text
// fails through ptr.
std::optional<long long> parseInteger(std::string_view text, long long min, long long max) {
    long long value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (text.empty()) return std::nullopt;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

bool isHexId(std::string_view text) {
    // Capital hex digits are refused here, although hexValue takes them in escapes.
    if (text.size() != 24) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::optional<FormBody> FormBody::parse(std::string_view body, std::string& error) {
    FormBody form;
    std::size_t start = 0;
    // With <= an empty body still enters once, leaves at the empty-pair test and gives a form
    // without fields.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            if (end == body.size()) break;
            continue;  // "a=1&&b=2": an empty pair carries nothing
        }
        // Only the first '=' splits, so "a=b=c" has the value "b=c". Without one, substr takes the
        // whole pair as the name and the value is empty.
        const std::size_t eq = pair.find('=');
        const std::string_view rawName = pair.substr(0, eq);
        const std::string_view rawValue =
            eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        std::optional<std::string> name = decodeFormText(rawName);
        std::optional<std::string> value = decodeFormText(rawValue);
        if (!name || !value) {
            error = "malformed form body: broken %-escape";
            return std::nullopt;
        }
        if (name->empty()) {
            error = "malformed form body: field without a name";
            return std::nullopt;
        }
        if (!isCleanText(*name) || !isCleanText(*value)) {
            // The name is quoted only when it is itself valid text, so broken bytes stay out of
            // the message.
            error = "field is not valid UTF-8 text: " + (isCleanText(*name) ? *name : std::string("?"));
            return std::nullopt;
        }
        if (name->size() > kMaxFieldBytes || value->size() > kMaxFieldBytes) {
            error = "field too long: " + name->substr(0, 64);
            return std::nullopt;
        }
        if (form.fields_.count(*name)) {
            error = "repeated field: " + *name;
            return std::nullopt;
        }
        form.fields_.emplace(std::move(*name), std::move(*value));
        if (end == body.size()) break;
    }
    return form;
}

// Null means the field was absent; a field sent empty gives a pointer to an empty string. The
// pointer refers into this form and must not outlive it.
const std::string* FormBody::find(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &it->second;
}

}  // namespace profile_server
