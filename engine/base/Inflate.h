#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Whether the bytes begin as a gzip member or a zlib stream does.
bool isCompressed(std::string_view bytes);

// The bytes of a gzip member or a zlib stream, inflated by zlib. Nothing, with a reason in *error,
// when the stream is damaged or cut short, or would inflate to more than maxBytes.
std::optional<std::string> inflateCompressed(std::string_view bytes, std::size_t maxBytes,
                                             std::string* error);

}  // namespace engine
