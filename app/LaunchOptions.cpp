#include "app/LaunchOptions.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <regex>

std::optional<int> parseLaunchOptions(int argc, char** argv, LaunchOptions& o) {
    CLI::App app{"Kobar: guard the kingdom's wall."};
    std::string window;
    std::uint64_t frames = 0;
    long long epoch = o.epoch;
    app.add_option("--data-dir", o.dataDir,
                   "Folder for the game's database (default: the user's data folder)");
    app.add_option("--config", o.configFile, "Configuration file (default: resources/config.json)");
    app.add_option("--window", window, "Window size in pixels, WxH (default 1280x720)");
    app.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
    app.add_flag("--headless", o.headless, "No window: run frames back to back (for tests and tools)");
    app.add_option("--frames", frames, "Stop after N frames");
    app.add_option("--epoch", epoch, "Headless clock start, in seconds since 1970");
    app.add_option("--script", o.scriptFile, "Input script to play into the game");
    app.add_option("--screenshot", o.screenshotFile, "Write a PNG of the last frame");
    app.add_option("--start", o.startScene, "Begin in this scene instead of the splash");
    app.add_flag("--autoplay", o.autoplay, "The game plays itself");
    app.add_flag("--campaign", o.campaign, "With --autoplay: go on from level to level");
    std::string player;
    app.add_option("--player", player,
                   "Play itself as this player: casual, regular, expert or perfect, each optionally with "
                   ":key=value changes (rate, jitter, noise, reaction, lead, powerups, powerup-skill, buys, "
                   "patience); implies --autoplay");
    app.add_option("--seed", o.seed, "Seed of the simulated player's randomness (default 1)");
    app.add_option("--battle-log", o.battleLog, "Append one JSON line per finished battle to this file");
    app.add_option("--battles", o.battles, "Stop after this many battles have ended");
    std::string level;
    app.add_option("--level", level,
                   "Begin at this level, W-L (1-1 to 4-10): the levels before it count as completed");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (!window.empty()) {
        std::smatch m;
        std::regex re("^([0-9]{2,5})x([0-9]{2,5})$");
        if (!std::regex_match(window, m, re)) {
            std::fprintf(stderr, "--window wants WxH, for example 1280x720, not \"%s\"\n", window.c_str());
            return 2;
        }
        o.windowWidth = std::stoi(m[1]);
        o.windowHeight = std::stoi(m[2]);
    }
    if (app.count("--frames")) o.frames = frames;
    if (!player.empty()) {
        std::string why;
        std::optional<PlayerSkill> skill = PlayerSkill::parse(player, &why);
        if (!skill) {
            std::fprintf(stderr, "--player: %s\n", why.c_str());
            return 2;
        }
        o.player = *skill;
        o.autoplay = true;
    }
    if (app.count("--battles") && o.battles < 1) {
        std::fprintf(stderr, "--battles must be 1 or more\n");
        return 2;
    }
    if (!level.empty()) {
        std::smatch m;
        std::regex re("^([1-4])-([1-9]|10)$");
        if (!std::regex_match(level, m, re)) {
            std::fprintf(stderr, "--level wants W-L, 1-1 to 4-10, not \"%s\"\n", level.c_str());
            return 2;
        }
        o.startWorld = std::stoi(m[1]);
        o.startLevel = std::stoi(m[2]);
    }
    if (epoch < 0) {
        std::fprintf(stderr, "--epoch must not be negative\n");
        return 2;
    }
    o.epoch = static_cast<std::time_t>(epoch);
    return std::nullopt;
}
