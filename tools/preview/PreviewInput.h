#pragma once

#include <string>

namespace preview {

enum class InputKind { Layout, Skeleton, Particles, SpriteSheet, Font };

const char* kindName(InputKind kind);

// The input found and what it is. Paths are as the engine's FileUtils will find them: absolute
// for a file named on the command line, or a resource name (through the search paths).
struct PreviewInput {
    InputKind kind = InputKind::Layout;
    std::string path;       // the file itself (for a skeleton, its .json; for a layout, its .json)
    std::string atlasPath;  // skeletons only
    std::string loadName;   // what to hand the engine's loader ("GameHUD.csb" for a layout asked by name)
    std::string directory;  // folder holding the file, with a trailing '/', for the search paths
};

// Finds INPUT (a path, or a name under the resource search paths, or a skeleton stem) and tells
// its kind from what the file holds: a plist with "frames" is a sprite sheet, one with emitter
// keys is a particle system; JSON with "root" is a layout, with "bones" a skeleton; a text
// starting with "info" or "common" is a bitmap font. False with a one-line reason otherwise.
bool findInput(const std::string& input, PreviewInput& out, std::string& error);

}  // namespace preview
