#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// What the command line asks for.
struct LaunchOptions {
    std::string dataDir;
    std::string configFile;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::time_t epoch = 1767225600;  // headless clock start: 2026-01-01 00:00:00 UTC
    std::string scriptFile;
    std::string screenshotFile;
    std::string startScene = "splash";
    bool autoplay = false;
    bool campaign = false;
    bool stateHash = false;

    // Bounds of the values: a run that cannot end, or a window nobody can use, is refused.
    static constexpr std::uint64_t kMaxFrames = 1'000'000'000;  // about 190 days at 60 frames a second
    static constexpr std::uint64_t kMaxEpoch = 253402300799;    // 9999-12-31 23:59:59 UTC
    static constexpr std::uint64_t kMinWindowSide = 64;
    static constexpr std::uint64_t kMaxWindowSide = 16384;
};

// Parses argv; on --help or a bad flag prints to stdout/stderr and returns the exit code to use.
// A bad value is named with its flag ("--frames takes ..., not \"-1\"") and nothing is started.
std::optional<int> parseLaunchOptions(int argc, char** argv, LaunchOptions& out);
