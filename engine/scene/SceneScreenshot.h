#pragma once

#include <string>

namespace engine {

// Draws the director's running scene offscreen at the given size and writes it as PNG; false (and a
// log line) when the picture cannot be made or written.
bool saveSceneScreenshot(const std::string& path, int width = 1920, int height = 1080);

}  // namespace engine
