#pragma once

#include <string>
#include <vector>

#include "Expression.h"

namespace assetgen {

// One SVG drawing to rasterise, with the template variables it is expanded with.
struct Drawing {
    std::string source;  // relative to the source root
    Scope params;
};

// A frame (or a numbered run of frames) of a sprite sheet.
struct SheetPart {
    std::string name;  // frame name, or a printf format with one %d for a run
    int count = 0;     // 0 for a single frame
    Drawing drawing;
};

// One line of the manifest: a kind and the files it writes under the output root.
struct ManifestEntry {
    enum class Kind { Image, Jpeg, Sheet, Font, Sound, Copy };
    Kind kind = Kind::Image;
    int line = 0;
    std::vector<std::string> outputs;  // relative to the output root
    Drawing drawing;                   // image, jpeg
    int quality = 90;                  // jpeg
    std::vector<SheetPart> parts;      // sheet
    std::string source;                // font file, sound recipe, copied file
    int fontSize = 48, fontOutline = 3;
};

// Reads assets-src/manifest.txt (docs/formats.md, "Manifest"). False with `error` naming the line
// on any fault: an unknown kind, a missing field, a bad parameter or an output written twice.
bool parseManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& error);

}  // namespace assetgen
