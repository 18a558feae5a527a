#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/ui/TimelineData.h"

namespace engine::ui {

enum class LayoutNodeType {
    Node,
    Sprite,
    ImageView,
    Button,
    Text,
    TextBMFont,
    LoadingBar,
    PageView,
    Layout,
    ParticleSystem
};
const char* layoutNodeTypeName(LayoutNodeType t);

// A picture named in a layout: an image file, or a frame of a loaded sprite sheet.
struct LayoutImage {
    std::string name;
    bool isFrame = false;
    bool empty() const { return name.empty(); }
};

// One node of a layout file, as written (see docs/formats.md, "Layouts"). Unset optionals keep the
// node's own default.
struct LayoutNodeDesc {
    LayoutNodeType type = LayoutNodeType::Node;
    std::string name;
    int tag = -1;
    std::optional<Vec2> position, anchor;
    std::optional<Size> size;
    Vec2 scale{1, 1};
    float rotation = 0;
    std::uint8_t opacity = 255;
    Color3B color;
    bool visible = true;
    int zOrder = 0;
    bool cascadeOpacity = true, cascadeColor = false;

    std::string plist;  // sprite sheet loaded before this node's images
    LayoutImage image, pressedImage, disabledImage;

    // Text, TextBMFont, Button title
    std::string text, font;
    float fontSize = 0;  // Text only; 0 = the font's own size
    float fitWidth = 0;  // Text only: the widest larger text may grow to, in its parent's points; 0 = any
    int align = 0;       // 0 left, 1 centre, 2 right
    std::string title, titleFont;
    std::optional<Color3B> titleColor;
    float titleScale = 1;

    // widgets
    bool enabled = true, bright = true;
    std::optional<bool> touchEnabled, swallowTouches;
    bool pressedAction = false;
    float zoomScale = 0.1f;
    float percent = 100;
    bool fromRight = false;  // LoadingBar direction
    int currentPage = 0;
    bool clipping = false;
    std::optional<Color3B> backgroundColor;
    std::uint8_t backgroundOpacity = 255;

    // particles
    std::string particleFile;
    bool active = true;

    std::vector<LayoutNodeDesc> children;
};

// A whole layout file: sheets to load, the node tree and its timeline.
struct LayoutDocument {
    static constexpr std::size_t kMaxBytes = 2u << 20;
    static constexpr int kMaxDepth = 32;         // nodes inside nodes
    static constexpr int kMaxJsonNesting = 100;  // brackets of any kind (a node level takes two)
    static constexpr std::size_t kMaxNodes = 4096;
    static constexpr std::size_t kMaxTracks = 1024;
    static constexpr std::size_t kMaxKeys = 100000;
    static constexpr std::size_t kMaxString = 16384;
    static constexpr int kMaxFrame = 1000000;

    std::vector<std::string> plists;
    LayoutNodeDesc root;
    TimelineData timeline;
    std::size_t nodeCount = 0;

    // Reads the JSON text of a layout. On failure returns nothing and puts a one-line reason, naming
    // the place in the document ("root.children[2].position: ..."), in *error. Keys it does not know
    // are skipped and reported in *warnings, so a typo in a hand-written layout is seen.
    static std::optional<LayoutDocument> parse(std::string_view json, std::string* error,
                                               std::vector<std::string>* warnings = nullptr);
};

}  // namespace engine::ui
