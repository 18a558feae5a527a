#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Decodes base64 (the standard alphabet, '=' padding optional, spaces and line breaks anywhere).
// Nothing when a character lies outside the alphabet, padding is followed by data, or the result
// would be larger than maxBytes.
std::optional<std::string> decodeBase64(std::string_view text, std::size_t maxBytes);

}  // namespace engine
