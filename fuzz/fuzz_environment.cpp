// libFuzzer target for the environment the game reads: KOBAR_RESOURCES set to the input (up to its
// first NUL), the game's resource roots made from it, and resources looked up and read through
// them as the launch does. A value that names no folder is refused for the usual roots; there is
// always a root, and nothing read is larger than the reader's cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/ResourceRoots.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    setenv("KOBAR_RESOURCES", value.c_str(), 1);
    const std::vector<std::string> roots = resourceRoots();
    if (roots.empty()) __builtin_trap();
    auto& files = engine::FileUtils::getInstance();
    files.setSearchPaths(roots);
    for (const char* name :
         {"config.json", "tuning.json", "layouts/MainMenu.json", "sound/gamebg.ogg", "../x", ""}) {
        (void)files.fullPathForFilename(name);
        (void)files.isFileExist(name);
    }
    if (auto text = files.getContents("config.json")) (void)text->size();
    unsetenv("KOBAR_RESOURCES");
    return 0;
}
