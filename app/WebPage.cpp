#include "app/WebPage.h"

#include <utility>

namespace {
std::function<std::string()>& gameDump() {
    static std::function<std::string()> dump;
    return dump;
}
}  // namespace

void pageDumpsWith(std::function<std::string()> dump) {
    gameDump() = std::move(dump);
}

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/testing/NodeDump.h"

void pageGameEnded(int code) {
    EM_ASM(
        {
            if (Module.onGameEnded) Module.onGameEnded($0);
        },
        code);
}

// The scene stack, the running scene's tree and the game's state as one JSON line, as a script's
// "dump" writes it: for the page's tests, which find buttons by name in it. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pageDump() {
    static std::string line;
    line = engine::dumpDirector(gameDump() ? gameDump()() : std::string("{}"));
    return line.c_str();
}
#else
void pageGameEnded(int) {}
#endif
