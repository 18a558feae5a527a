#include "engine/net/FormEncoding.h"

#ifdef KOBAR_HAVE_CURL
#include <curl/curl.h>
#endif

#include <climits>

#include "engine/base/Log.h"

namespace engine {

std::string escapeFormValue(std::string_view value) {
    if (value.empty()) return {};
    // curl takes an int length; a longer value cannot be a form field we would ever send.
    if (value.size() > static_cast<std::size_t>(INT_MAX / 3)) {
        log("escapeFormValue: value of %zu bytes is too long, sent empty", value.size());
        return {};
    }
#ifndef KOBAR_HAVE_CURL
    // Without curl nothing is sent; this is curl's escaping all the same (RFC 3986 unreserved kept).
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
#else
    // The handle argument has been unused since curl 7.82, so no handle is needed here.
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    if (!escaped) {
        log("escapeFormValue: curl_easy_escape failed, sent empty");
        return {};
    }
    std::string out(escaped);
    curl_free(escaped);
    return out;
#endif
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
