#pragma once

#include "PreviewContent.h"

namespace preview {

// Sample text in a bitmap font, centred line by line: --text "..." ("\n" in it breaks the line),
// by default the alphabet, the digits and "+275" (a score as the game shows it).
bool buildFontPreview(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                      std::string& error);

extern const char* const kDefaultSampleText;

}  // namespace preview
