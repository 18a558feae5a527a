#pragma once

#include "PreviewContent.h"

namespace preview {

// A layout in its scene, as the game would show it: --frame N sets its timeline to frame N after
// N frames of the scene (so the particles of the layout have run for as long).
bool buildLayoutPreview(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                        std::string& error);

}  // namespace preview
