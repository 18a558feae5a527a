// libFuzzer target for the bitmap-font reader: the input is read as a .fnt file; a font that reads
// is laid out as a label (several lines, every alignment) so hostile metrics reach the layout code.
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    // Names in the input must not reach real files: nothing resolves under this root.
    engine::FileUtils::getInstance().setSearchPaths({"/nonexistent/kobar-fuzz"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto font = engine::BMFontData::parse(text, &error);
    if (!font) return 0;
    engine::BitmapFont* bitmap = engine::BitmapFont::createWithData(std::move(*font), {});
    if (!bitmap) return 0;
    engine::Label* label =
        engine::Label::createWithFont(bitmap, "AB +10\n1-1\n\n\xC3\xA9 Wall", engine::TextHAlignment::LEFT);
    label->setAlignment(engine::TextHAlignment::CENTER);
    label->setAlignment(engine::TextHAlignment::RIGHT);
    label->setString(std::string(text.substr(0, 64)));
    (void)label->getContentSize();
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
