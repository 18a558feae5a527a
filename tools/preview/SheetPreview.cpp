/*
 * Lays the frames of a sprite sheet out as a contact sheet. The engine's cache loads the sheet and
 * supplies the frames, while a second read of the same file supplies their order. A first pass
 * picks a scale for each frame and finds the largest picture, which fixes one cell size for the
 * whole grid. A second pass fills the cells with an outline, the sprite and its name, growing
 * downwards from y = 0, and the bounds cover the full grid.
 */
#include "SheetPreview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "OutlineNode.h"
#include "PreviewLog.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Plist.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/Label.h"

namespace preview {

namespace {

constexpr float kThumb = 192;  // longest side of a frame's picture in its cell
constexpr float kMinCellWidth = 140;
constexpr float kLabelHeight = 24;  // names are drawn this tall
constexpr float kGap = 12;
constexpr const char* kGameFont = "defenderfont.fnt";

// The frame names in the order the sheet lists them (the engine's cache keeps them unordered).
std::vector<std::string> frameNames(const std::string& path) {
    // An unreadable file, a failed parse or a missing "frames" key all give an empty list, which
    // the caller reports as a sheet without frames.
    std::vector<std::string> names;
    const std::optional<std::string> bytes = engine::FileUtils::getInstance().getContents(path);
    const std::optional<engine::Plist> plist = bytes ? engine::Plist::parse(*bytes, nullptr) : std::nullopt;
    const engine::PlistValue* frames = plist ? plist->root.find("frames") : nullptr;
    if (!frames) return names;
    for (const auto& [name, value] : frames->members) names.push_back(name);
    return names;
}

}  // namespace

bool buildSheetPreview(const PreviewInput& input, const PreviewOptions&, PreviewContent& out,
                       std::string& error) {
    // Taken before the load, so the error quotes only what the engine logged from here on.
    const std::size_t mark = PreviewLog::getInstance().mark();
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    if (!cache.addSpriteFramesWithFile(input.path)) {
        error = withEngineReason("cannot load sprite sheet " + input.path, mark);
        return false;
    }
    struct Cell {
        std::string name;
        engine::SpriteFrame* frame;
        float scale;
    };
    std::vector<Cell> cells;
    // The minimum width leaves room for names under narrow sprites.
    float widest = kMinCellWidth, tallest = 1;
    for (const std::string& name : frameNames(input.path)) {
        engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
        if (!frame) continue;
        const engine::Size size = frame->getOriginalSize();
        // The floor of 1 keeps a frame of zero size from dividing by zero below.
        const float longest = std::max({size.width, size.height, 1.0f});
        // Shrinks but never enlarges: a 384x100 frame gets 0.5 and shows as 192x50, a 64x64 one
        // stays as it is.
        const float scale = std::min(1.0f, kThumb / longest);
        cells.push_back({name, frame, scale});
        widest = std::max(widest, size.width * scale);
        tallest = std::max(tallest, size.height * scale);
    }
    // Past this point count is at least 1, which the clamp and the divisions by cols rely on.
    if (cells.empty()) {
        error = "sprite sheet " + input.path + " has no frames";
        return false;
    }

    engine::BitmapFont* font = engine::BitmapFont::get(kGameFont);
    if (!font)
        PreviewLog::getInstance().note(std::string("no ") + kGameFont + " found: frame names are not drawn");

    const float cellW = widest + kGap, cellH = tallest + kLabelHeight + 2 * kGap;
    // About as wide as a screen is: columns for a 16:9 picture.
    const int count = static_cast<int>(cells.size());
    // Solves cols * cellW = 16/9 * rows * cellH with rows = count / cols. Ten frames of 192x192
    // have cells of 204x240, so the root is about 4.6, giving 5 columns and 2 rows. A single frame
    // would come to 2 columns, hence the clamp.
    int cols = static_cast<int>(std::ceil(std::sqrt(count * (16.0f / 9.0f) * cellH / cellW)));
    cols = std::clamp(cols, 1, count);
    const int rows = (count + cols - 1) / cols;

    engine::RefPtr<engine::Node> grid = engine::Node::create();
    const engine::Color4B outline{255, 255, 255, 70};
    for (int i = 0; i < count; ++i) {
        const Cell& c = cells[static_cast<std::size_t>(i)];
        const float left = static_cast<float>(i % cols) * cellW;
        // Rows go down from y = 0, so top is zero or negative.
        const float top = -static_cast<float>(i / cols) * cellH;
        const float centreX = left + cellW * 0.5f;
        const float pictureY = top - kGap - tallest * 0.5f;
        const engine::Size size = c.frame->getOriginalSize();

        // The outline gets the scaled size rather than a node scale, so its line stays equally
        // thick in every cell. It is placed by its lower left corner, the sprite by its centre.
        if (OutlineNode* box = OutlineNode::create(size * c.scale, outline)) {
            box->setPosition(centreX - size.width * c.scale * 0.5f, pictureY - size.height * c.scale * 0.5f);
            grid->addChild(box);
        }
        if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(c.frame)) {
            sprite->setScale(c.scale);
            sprite->setPosition(centreX, pictureY);
            grid->addChild(sprite);
        }
        if (font) {
            engine::Label* label =
                engine::Label::createWithFont(font, c.name, engine::TextHAlignment::CENTER);
            if (!label) continue;
            const engine::Size text = label->getContentSize();
            float scale = kLabelHeight / std::max(1.0f, label->getLineHeight());
            // A name too wide at the normal height is shrunk to leave 2 units on each side: in a
            // 152 wide cell, text 300 wide at scale 0.5 would take 150, so it gets 148 / 300.
            if (text.width * scale > cellW - 4) scale = (cellW - 4) / std::max(1.0f, text.width);
            label->setScale(scale);
            label->setAnchorPoint({0.5f, 0.5f});
            // Puts the label's band right under the tallest picture, with one gap left below it.
            label->setPosition(centreX, top - cellH + kGap + kLabelHeight * 0.5f);
            grid->addChild(label);
        }
    }
    out.node = grid.get();
    // The rectangle starts at its lower edge: two rows of 240 run from -480 up to 0.
    out.bounds = {0, -static_cast<float>(rows) * cellH, static_cast<float>(cols) * cellW,
                  static_cast<float>(rows) * cellH};
    return true;
}

}  // namespace preview
