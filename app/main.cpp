#include <SDL_main.h>

#include "app/GameRunner.h"
#include "app/LaunchOptions.h"

// On the phone SDL_main.h renames this SDL_main: SDL's activity calls it on the game's thread once
// the window's surface exists. On the desktop it stays the program's main.
int main(int argc, char* argv[]) {
    LaunchOptions options;
    if (auto exitCode = parseLaunchOptions(argc, argv, options)) return *exitCode;
    return runGame(options);
}
