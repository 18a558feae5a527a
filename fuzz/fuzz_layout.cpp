// libFuzzer target for the layout reader: the input is read as a layout file, and a layout that reads
// is built into nodes and its timeline played over it, as a screen would.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/ui/LayoutLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    // Names in the input must not reach real files: nothing resolves under this root.
    engine::FileUtils::getInstance().setSearchPaths({"/nonexistent/kobar-fuzz"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view json(reinterpret_cast<const char*>(data), size);
    engine::ui::LoadedLayout layout = engine::ui::LayoutLoader::loadFromString(json, "fuzz");
    if (layout) {
        layout.root->runAction(layout.timeline);
        layout.timeline->gotoFrameAndPlay(0, true);
        for (int i = 0; i < 8; ++i) layout.timeline->step(1.0f / 7);
        layout.timeline->gotoFrameAndPlay(5, 3, 9, false);
        layout.timeline->step(1.0f);
        layout.root->stopAllActions();
    }
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
