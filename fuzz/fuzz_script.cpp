// libFuzzer target for input scripts (--script FILE): the input is the script's text. A script
// either parses into commands or is refused with an error naming a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/testing/ScriptRunner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::ScriptRunner script;
    std::string error;
    if (!script.parse(text, &error) && error.find("line") == std::string::npos) __builtin_trap();
    return 0;
}
