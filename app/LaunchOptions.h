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
    bool textureReport = false;
};

// Parses argv; on --help or a bad flag prints to stdout/stderr and returns the exit code to use.
std::optional<int> parseLaunchOptions(int argc, char** argv, LaunchOptions& out);
