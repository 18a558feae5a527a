#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct FormField {
    std::string_view name;
    std::string_view value;
};

// Percent-encodes a value for an application/x-www-form-urlencoded body with libcurl's own escaping:
// everything but letters, digits and "-._~" becomes %XX, so "&", "=" and "+" survive the trip.
std::string escapeFormValue(std::string_view value);

// "name=value&name=value": values escaped, names sent as written (ours are plain identifiers).
std::string encodeForm(std::initializer_list<FormField> fields);

}  // namespace engine
