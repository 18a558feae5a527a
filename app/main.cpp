#include <SDL_main.h>

#include "app/GameRunner.h"
#include "app/LaunchOptions.h"
#include "app/WebPage.h"

// On the phone SDL_main.h renames this SDL_main: SDL's activity calls it on the game's thread once
// the window's surface exists. On the desktop it stays the program's main; on a page the page's
// script calls it with the flags of its address.
int main(int argc, char* argv[]) {
    LaunchOptions options;
    if (auto exitCode = parseLaunchOptions(argc, argv, options)) {
        pageGameEnded(*exitCode);
        return *exitCode;
    }
    const int code = runGame(options);
    pageGameEnded(code);
    return code;
}
