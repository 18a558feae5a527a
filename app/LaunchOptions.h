#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "selfplay/PlayerSkill.h"

// What the command line asks for.
struct LaunchOptions {
    std::string dataDir;
    std::string configFile;
    std::string tuningFile;  // empty: the shipped tuning.json
    // 0 x 0: two thirds of the screen (1280x720 on a 1920x1080 one).
    int windowWidth = 0;
    int windowHeight = 0;
    bool fullscreen = false;
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::time_t epoch = 1767225600;  // headless clock start: 2026-01-01 00:00:00 UTC
    std::string scriptFile;
    std::string screenshotFile;
    std::string startScene = "splash";
    bool autoplay = false;
    bool campaign = false;
    bool endless = false;  // a campaign that never stops: a player who never gives up
    // Who plays when the game plays itself, and the seed of a simulated player's randomness.
    PlayerSkill player;
    std::uint64_t seed = 1;
    // One line per finished battle goes here; the run stops after so many battles (0: no limit).
    std::string battleLog;
    int battles = 0;
    // The level to begin at (the ones before it count as completed); 0 for the save's own.
    int startWorld = 0;
    int startLevel = 0;
    // And the upgrade indices it holds: (thing, index), e.g. ("arrow", 20); empty for the save's own.
    std::vector<std::pair<std::string, int>> startUpgrades;
    // A simulated player who buys by need asks what to buy on this inherited descriptor; -1 for none.
    int adviceFd = -1;
    bool stateHash = false;
    bool textureReport = false;

    // Bounds of the values: a run that cannot end, or a window nobody can use, is refused.
    static constexpr std::uint64_t kMaxFrames = 1'000'000'000;  // about 190 days at 60 frames a second
    static constexpr std::uint64_t kMaxEpoch = 253402300799;    // 9999-12-31 23:59:59 UTC
    static constexpr std::uint64_t kMinWindowSide = 64;
    static constexpr std::uint64_t kMaxWindowSide = 16384;
    static constexpr std::uint64_t kMaxBattles = 1'000'000;
};

// "kobar VERSION (commit HASH)", what --version prints.
std::string versionText();

// Parses argv; on --help, --version or a bad flag prints to stdout/stderr and returns the exit code to use.
// A bad value is named with its flag ("--frames takes ..., not \"-1\"") and nothing is started.
std::optional<int> parseLaunchOptions(int argc, char** argv, LaunchOptions& out);
