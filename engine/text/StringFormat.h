#pragma once

#include <string>

namespace engine {

// printf into a std::string, for the game's label formats ("%d", "+%d", "%d-%d").
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
