#pragma once

#include "PreviewContent.h"

namespace preview {

// A skeleton in its set-up pose, or --time T seconds into --animation NAME, played once in steps
// of 1/60 s as the game plays it; --skin and --scale as the game sets them.
bool buildSkeletonPreview(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                          std::string& error);

}  // namespace preview
