#pragma once

#include <string>
#include <string_view>

#include "engine/node/Node.h"
#include "engine/ui/LayoutDocument.h"
#include "engine/ui/Timeline.h"

namespace engine::ui {

// What a layout file gives: its node tree and its timeline, both autoreleased (retain or add them).
// `root` is null when the file is missing or broken (a log line says why); otherwise `timeline` is
// never null: a file without one gives an empty timeline, so callers may always play it.
struct LoadedLayout {
    Node* root = nullptr;
    Timeline* timeline = nullptr;
    explicit operator bool() const { return root != nullptr; }
};

// Builds screens from our JSON layouts (docs/formats.md, "Layouts"). The game names layouts as the
// editor files it was designed with ("GameHUD.csb"); the loader reads layouts/<stem>.json instead.
// A picture, sheet or particle file the layout names but that is missing is logged and the node is
// built without it, so a screen still comes up with its named parts.
class LayoutLoader {
public:
    static LoadedLayout load(const std::string& name);
    static Node* createNode(const std::string& name) { return load(name).root; }
    // A fresh timeline of the layout, to run on a node built from the same file.
    static Timeline* createTimeline(const std::string& name) { return load(name).timeline; }

    static LoadedLayout loadFromString(std::string_view json, const std::string& sourceName);
    static LoadedLayout build(const LayoutDocument& doc, const std::string& sourceName);
    // "GameHUD.csb" -> "layouts/GameHUD.json"; a name that is already an existing .json file is kept.
    static std::string resolvePath(const std::string& name);
};

}  // namespace engine::ui
