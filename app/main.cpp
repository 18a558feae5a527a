#include "app/GameRunner.h"
#include "app/LaunchOptions.h"

int main(int argc, char** argv) {
    LaunchOptions options;
    if (auto exitCode = parseLaunchOptions(argc, argv, options)) return *exitCode;
    return runGame(options);
}
