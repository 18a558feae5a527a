#pragma once

#include <string>

#include "Expression.h"

namespace assetgen {

// Expands the template tags of an SVG source (docs/formats.md, "SVG templates"):
//   {{EXPR}}  {{let n = EXPR}}  {{if EXPR}} {{elif EXPR}} {{else}} {{end}}
//   {{for n = A, B}} / {{for n = A, B, STEP}} ... {{end}}  {{include "file"}}  {{# comment}}
// Include paths are relative to `includeRoot`. Returns false and fills `error` (with the line) on
// any fault; `out` then holds nothing useful.
bool expandTemplate(const std::string& text, const std::string& sourceName, const std::string& includeRoot,
                    Scope& scope, std::string& out, std::string& error);

bool expandTemplateFile(const std::string& path, const std::string& includeRoot, Scope& scope,
                        std::string& out, std::string& error);

}  // namespace assetgen
