#pragma once

#include <string>
#include <string_view>

namespace engine {

// What a file's first bytes look like, for the line that refuses it: `"GIF89a"` when they are
// printable, else hex (`89 50 4e 47 0d 0a 1a 0a`); "nothing" for an empty file.
std::string describeLeadingBytes(std::string_view bytes);

}  // namespace engine
