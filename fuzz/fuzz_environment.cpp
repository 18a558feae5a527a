// libFuzzer target for the environment the game reads: KOBAR_RESOURCES set to the input (up to its
// first NUL), the game's resource roots found with it, and resources looked up and read through
// them as the launch does. A value that names no folder is set aside; there is either a root or a
// one-line error, and nothing read is larger than the reader's cap.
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
    const ResourceRoots found = findResourceRoots();
    if (found.roots.empty() == found.error.empty() || found.error.find('\n') != std::string::npos)
        __builtin_trap();
    if (found.roots.empty()) {
        unsetenv("KOBAR_RESOURCES");
        return 0;
    }
    auto& files = engine::FileUtils::getInstance();
    files.setSearchPaths(found.roots);
    for (const char* name :
         {"config.json", "tuning.json", "layouts/MainMenu.json", "sound/gamebg.ogg", "../x", ""}) {
        (void)files.fullPathForFilename(name);
        (void)files.isFileExist(name);
    }
    if (auto text = files.getContents("config.json")) (void)text->size();
    unsetenv("KOBAR_RESOURCES");
    return 0;
}
