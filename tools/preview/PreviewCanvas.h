#pragma once

#include <string>

#include "PreviewContent.h"
#include "engine/base/Color.h"

namespace preview {

// Places content on the picture and writes it. Without a requested size the picture is the
// content's box plus a margin; with one, content larger than the picture is scaled down to fit
// and everything is centred. A layout fills the picture as the game fills its window.
class PreviewCanvas {
public:
    static constexpr float kMargin = 16;
    static constexpr int kMaxFittedSide = 4096;

    PreviewCanvas(const PreviewOptions& options, engine::Color3B background);

    // Draws and writes the PNG; false with a one-line reason.
    bool render(PreviewContent& content, const std::string& pngPath, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    const PreviewOptions& options_;
    engine::Color3B background_;
    int width_ = 0, height_ = 0;
};

}  // namespace preview
