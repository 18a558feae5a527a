#pragma once

#include "PreviewContent.h"

namespace preview {

// Every frame of a sprite sheet in a grid, in the order of the file, each in a frame of its
// untrimmed size with its name under it (in the game's font, defenderfont.fnt, when it is found).
bool buildSheetPreview(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                       std::string& error);

}  // namespace preview
