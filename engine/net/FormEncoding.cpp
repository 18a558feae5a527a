#include "engine/net/FormEncoding.h"

#include <curl/curl.h>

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
    // The handle argument has been unused since curl 7.82, so no handle is needed here.
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    if (!escaped) {
        log("escapeFormValue: curl_easy_escape failed, sent empty");
        return {};
    }
    std::string out(escaped);
    curl_free(escaped);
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
