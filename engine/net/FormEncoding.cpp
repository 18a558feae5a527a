#include "engine/net/FormEncoding.h"

#include <climits>

#include "engine/base/Log.h"

namespace engine {

std::string escapeFormValue(std::string_view value) {
    if (value.empty()) return {};
    // A value this long cannot be a form field we would ever send.
    if (value.size() > static_cast<std::size_t>(INT_MAX / 3)) {
        log("escapeFormValue: value of %zu bytes is too long, sent empty", value.size());
        return {};
    }
    // curl's escaping (RFC 3986: the unreserved characters kept, every other byte %XX in capitals),
    // written here: a form is made even by a run that never sends it, and opening curl only to
    // escape it would load curl's fifty libraries for nothing. A test holds it to curl's own.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string encodeForm(std::initializer_list<FormField> fields) {
    std::string out;
    bool first = true;
    for (const FormField& f : fields) {
        if (!first) out += '&';
        first = false;
        out.append(f.name);
        out += '=';
        out += escapeFormValue(f.value);
    }
    return out;
}

}  // namespace engine
