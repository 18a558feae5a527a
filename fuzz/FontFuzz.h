#pragma once

// What every font fuzz target does with its input: reads it as a .fnt and, when it reads, lays a
// label out with it (several lines, every alignment) so hostile metrics reach the layout code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/text/BMFontData.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/Label.h"

namespace fuzz {

inline void quietEngine() {
    engine::setLogToStderr(false);
    // Names in the input must not reach real files: nothing resolves under this root.
    engine::FileUtils::getInstance().setSearchPaths({"/nonexistent/kobar-fuzz"});
}

inline void readFont(std::string_view bytes) {
    std::string error;
    auto font = engine::BMFontData::parse(bytes, &error);
    if (!font) return;
    engine::BitmapFont* bitmap = engine::BitmapFont::createWithData(std::move(*font), {});
    if (!bitmap) return;
    engine::Label* label =
        engine::Label::createWithFont(bitmap, "AB +10\n1-1\n\n\xC3\xA9 Wall", engine::TextHAlignment::LEFT);
    label->setAlignment(engine::TextHAlignment::CENTER);
    label->setAlignment(engine::TextHAlignment::RIGHT);
    label->setString(std::string(bytes.substr(0, 64)));
    (void)label->getContentSize();
    engine::AutoreleasePool::getInstance().clear();
}

}  // namespace fuzz
