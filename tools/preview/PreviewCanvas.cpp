/*
 * Puts content on a picture of the right size, draws it offscreen and saves it as a PNG. A layout
 * is drawn through its own scene at the game's design size; other content hangs from a temporary
 * stage that scales and centres it. The picture's size is settled first, then the content is
 * attached and its settle step run, and only then is the frame drawn.
 */
#include "PreviewCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/OffscreenRenderer.h"
#include "engine/scene/Director.h"

namespace preview {

// The options are kept by reference, so they must outlive the canvas.
PreviewCanvas::PreviewCanvas(const PreviewOptions& options, engine::Color3B background)
    : options_(options), background_(background) {}

bool PreviewCanvas::render(PreviewContent& content, const std::string& pngPath, std::string& error) {
    if (!content.node) {
        error = "nothing to draw";
        return false;
    }
    engine::Size design;
    engine::RefPtr<engine::Node> stage = engine::Node::create();
    if (content.designArea) {
        design = engine::Director::getInstance()->getWinSize();
        width_ = options_.width.value_or(static_cast<int>(design.width));
        height_ = options_.height.value_or(static_cast<int>(design.height));
    } else {
        const engine::Rect& b = content.bounds;
        const float bw = std::max(1.0f, b.size.width), bh = std::max(1.0f, b.size.height);
        float scale = 1;
        if (options_.width) {
            width_ = *options_.width;
            // Only the width was tested, so a caller that sets it must set the height too.
            height_ = *options_.height;
            const float roomW = std::max(1.0f, static_cast<float>(width_) - 2 * kMargin);
            const float roomH = std::max(1.0f, static_cast<float>(height_) - 2 * kMargin);
            // The cap of 1 means small content is never enlarged. A picture 232 wide has room for
            // 200, so content 400 wide is halved if the height does not ask for less.
            scale = std::min({1.0f, roomW / bw, roomH / bh});
        } else {
            // A huge sheet or a far-flung effect is shrunk rather than written as a giant picture.
            const float room = static_cast<float>(kMaxFittedSide) - 2 * kMargin;
            // The room is 4096 - 32 = 4064, so a sheet 8128 wide is drawn at 0.5 and, with its
            // margins, comes out 4096 wide.
            scale = std::min({1.0f, room / bw, room / bh});
            width_ = static_cast<int>(std::ceil(bw * scale + 2 * kMargin));
            height_ = static_cast<int>(std::ceil(bh * scale + 2 * kMargin));
        }
        design = {static_cast<float>(width_), static_cast<float>(height_)};
        stage->setScale(scale);
        // Moves the middle of the box to the middle of the picture. A box from x = -10 to 30 at
        // scale 1 gives a width of 72 and a stage at 36 - 10 = 26, so its left edge lands at 16,
        // the margin.
        stage->setPosition(design.width * 0.5f - b.getMidX() * scale,
                           design.height * 0.5f - b.getMidY() * scale);
    }
    // A layout is drawn where it stands (in its scene); anything else from the stage.
    engine::Node* top = content.designArea ? content.node.get() : stage.get();
    if (!content.designArea) stage->addChild(content.node.get());
    if (content.settle) content.settle();

    engine::OffscreenRenderer renderer(width_, height_);
    if (!renderer.isValid()) {
        error =
            "cannot make a " + std::to_string(width_) + "x" + std::to_string(height_) + " offscreen picture";
        return false;
    }
    renderer.setDesignSize(design);
    renderer.beginFrame(engine::Color4B{background_, 255});
    top->visit(&renderer, engine::AffineTransform::identity());
    renderer.endFrame();
    SDL_Surface* shot = renderer.readPixels();
    const bool ok = engine::savePng(shot, pngPath);
    if (shot) SDL_FreeSurface(shot);
    // The stage lives only for this call, so the node is taken off it again; the content still
    // holds its own reference.
    if (!content.designArea) content.node->removeFromParentAndCleanup(false);
    if (!ok) error = "cannot write " + pngPath;
    return ok;
}

}  // namespace preview
