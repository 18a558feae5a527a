#pragma once

#include <functional>
#include <string>

#include "PreviewInput.h"
#include "PreviewOptions.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"

namespace preview {

// What one kind of input gives to be drawn: a node tree and the box it covers (in the space of
// the stage it is added to). Layouts are drawn over the game's design area instead, stretched to
// the output like the game's window.
struct PreviewContent {
    engine::RefPtr<engine::Node> node;
    engine::Rect bounds;
    bool designArea = false;
    // Runs once the node sits on the stage: a simulation whose result depends on where the node is
    // (particles left behind in world space) plays only then.
    std::function<void()> settle;
};

// Each kind builds its content from the found input and the options that apply to it. False with
// a one-line reason when the input cannot be shown.
using ContentBuilder = bool (*)(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                                std::string& error);

}  // namespace preview
