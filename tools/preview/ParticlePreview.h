#pragma once

#include "PreviewContent.h"

namespace preview {

// A particle system --time T seconds (default 1) after it started, simulated in steps of 1/60 s.
// The picture is framed on the particles alive at that moment.
bool buildParticlePreview(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                          std::string& error);

constexpr float kDefaultParticleTime = 1;

}  // namespace preview
