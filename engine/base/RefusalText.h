#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Pieces of the one line that refuses a file from outside.
namespace engine {

// What a file's first bytes look like, for the line that refuses it: `"GIF89a"` when they are
// printable, else hex (`89 50 4e 47 0d 0a 1a 0a`); "nothing" for an empty file.
std::string describeLeadingBytes(std::string_view bytes);

// The line (from 1) that byte `offset` of `text` lies on, as a parser's offset names a place.
int lineAtOffset(std::string_view text, std::ptrdiff_t offset);

}  // namespace engine
