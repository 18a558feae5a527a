#include "app/LaunchOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "economy/UpgradeLadder.h"

namespace {

// A whole number written plainly: digits only, no sign, no leading zero, at most `max`.
std::optional<std::uint64_t> wholeNumber(const std::string& text, std::uint64_t max) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Past max, long before 2^64 wraps (and a digit alone may already be past a small max).
        if (digit > max || value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

int refuse(const char* flag, const std::string& wants, const std::string& value) {
    std::fprintf(stderr, "%s takes %s, not \"%s\"\n", flag, wants.c_str(), value.c_str());
    return 2;
}

}  // namespace

std::optional<int> parseLaunchOptions(int argc, char** argv, LaunchOptions& o) {
    CLI::App app{"Kobar: guard the kingdom's wall."};
    std::string window, frames, epoch;
    app.add_option("--data-dir", o.dataDir,
                   "Folder for the game's database (default: the user's data folder)")
        ->type_name("DIR");
    app.add_option("--config", o.configFile,
                   "Configuration file, relative to the working folder (default: the shipped config.json)")
        ->type_name("FILE");
    app.add_option("--tuning", o.tuningFile,
                   "The numbers the game is tuned with, a file relative to the working folder (default: the "
                   "shipped tuning.json)")
        ->type_name("FILE");
    app.add_option("--window", window, "Window size in pixels (default 1280x720)")->type_name("WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
    app.add_flag("--headless", o.headless, "No window: run frames back to back (for tests and tools)");
    app.add_option("--frames", frames, "Stop after N frames")->type_name("N");
    app.add_option("--epoch", epoch, "Headless clock start, in seconds since 1970")->type_name("SECONDS");
    app.add_option("--script", o.scriptFile, "Input script to play into the game")->type_name("FILE");
    app.add_option("--screenshot", o.screenshotFile, "Write a PNG of the last frame")->type_name("FILE");
    app.add_option("--start", o.startScene, "Begin in this scene instead of the splash")->type_name("NAME");
    app.add_flag("--autoplay", o.autoplay, "The game plays itself");
    app.add_flag("--campaign", o.campaign, "With --autoplay: go on from level to level");
    app.add_flag("--state-hash", o.stateHash,
                 "At exit, print \"state hash: HEX\" of the battle and the saved state");
    app.add_flag("--texture-report", o.textureReport,
                 "At the end, print how many textures were drawn and their decoded size");
    std::string player, seed, battles, level;
    app.add_option("--player", player,
                   "Play itself as this player: casual, regular, expert or perfect, each optionally with "
                   ":key=value changes (rate, jitter, noise, reaction, lead, powerups, powerup-skill, buys, "
                   "patience); implies --autoplay")
        ->type_name("PLAYER");
    app.add_option("--seed", seed, "Seed of the simulated player's randomness (default 1)")->type_name("N");
    app.add_option("--battle-log", o.battleLog, "Append one JSON line per finished battle to this file")
        ->type_name("FILE");
    app.add_option("--battles", battles, "Stop after this many battles have ended")->type_name("N");
    app.add_option("--level", level, "Begin at this level (the ones before it count as completed)")
        ->type_name("W-L");
    std::string upgrades, adviceFd;
    app.add_option("--upgrades", upgrades,
                   "Begin with these upgrade indices, as a returning player, e.g. arrow=20,fireball=30")
        ->type_name("THING=INDEX,...");
    app.add_option(
           "--advice-fd", adviceFd,
           "A simulated player who buys by need (buys=need) asks on this open descriptor what to buy: "
           "one JSON line out, one back (the balance tool answers)")
        ->type_name("FD");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    // A path flag given with an empty value would quietly mean its default (the user's own folder).
    struct PathFlag {
        const char* flag;
        const std::string* value;
        const char* wants;
    };
    const PathFlag paths[] = {{"--data-dir", &o.dataDir, "a folder"},
                              {"--config", &o.configFile, "a file"},
                              {"--tuning", &o.tuningFile, "a file"},
                              {"--script", &o.scriptFile, "a file"},
                              {"--screenshot", &o.screenshotFile, "a file to write"},
                              {"--battle-log", &o.battleLog, "a file to write"}};
    for (const PathFlag& p : paths)
        if (app.count(p.flag) && p.value->empty()) return refuse(p.flag, p.wants, *p.value);

    if (app.count("--window")) {
        const std::size_t x = window.find('x');
        std::optional<std::uint64_t> w, h;
        if (x != std::string::npos) {
            w = wholeNumber(window.substr(0, x), LaunchOptions::kMaxWindowSide);
            h = wholeNumber(window.substr(x + 1), LaunchOptions::kMaxWindowSide);
        }
        if (!w || !h || *w < LaunchOptions::kMinWindowSide || *h < LaunchOptions::kMinWindowSide)
            return refuse("--window",
                          "WxH, each side " + std::to_string(LaunchOptions::kMinWindowSide) + " to " +
                              std::to_string(LaunchOptions::kMaxWindowSide) + " pixels, for example 1280x720",
                          window);
        o.windowWidth = static_cast<int>(*w);
        o.windowHeight = static_cast<int>(*h);
    }
    if (app.count("--frames")) {
        o.frames = wholeNumber(frames, LaunchOptions::kMaxFrames);
        if (!o.frames)
            return refuse("--frames",
                          "a whole number of frames from 0 to " + std::to_string(LaunchOptions::kMaxFrames),
                          frames);
    }
    if (app.count("--epoch")) {
        auto seconds = wholeNumber(epoch, LaunchOptions::kMaxEpoch);
        if (!seconds)
            return refuse("--epoch",
                          "whole seconds since 1970, from 0 to " + std::to_string(LaunchOptions::kMaxEpoch),
                          epoch);
        o.epoch = static_cast<std::time_t>(*seconds);
    }
    if (app.count("--player")) {
        std::string why;
        std::optional<PlayerSkill> skill = PlayerSkill::parse(player, &why);
        if (!skill) {
            std::fprintf(stderr, "--player: %s\n", why.c_str());
            return 2;
        }
        o.player = *skill;
        o.autoplay = true;
    }
    if (app.count("--seed")) {
        auto n = wholeNumber(seed, UINT64_MAX);
        if (!n) return refuse("--seed", "a whole number", seed);
        o.seed = *n;
    }
    if (app.count("--battles")) {
        auto n = wholeNumber(battles, LaunchOptions::kMaxBattles);
        if (!n || *n < 1)
            return refuse("--battles",
                          "a whole number from 1 to " + std::to_string(LaunchOptions::kMaxBattles), battles);
        o.battles = static_cast<int>(*n);
    }
    if (app.count("--level")) {
        const std::size_t dash = level.find('-');
        std::optional<std::uint64_t> w, l;
        if (dash != std::string::npos) {
            w = wholeNumber(level.substr(0, dash), 4);
            l = wholeNumber(level.substr(dash + 1), 10);
        }
        if (!w || !l || *w < 1 || *l < 1) return refuse("--level", "W-L, 1-1 to 4-10", level);
        o.startWorld = static_cast<int>(*w);
        o.startLevel = static_cast<int>(*l);
    }
    if (app.count("--upgrades")) {
        std::string things;
        for (const UpgradeLadder::Thing& t : UpgradeLadder::kThings)
            if (t.inBattle && t.levels > 0) things += std::string(things.empty() ? "" : ", ") + t.name;
        const std::string wants = "THING=INDEX,... with things of the battle (" + things +
                                  ") and indices 10, 20, ... up to the thing's last level";
        for (std::size_t at = 0; at <= upgrades.size();) {
            const std::size_t comma = std::min(upgrades.find(',', at), upgrades.size());
            const std::string item = upgrades.substr(at, comma - at);
            const std::size_t eq = item.find('=');
            const UpgradeLadder::Thing* thing = nullptr;
            for (const UpgradeLadder::Thing& t : UpgradeLadder::kThings)
                if (t.inBattle && eq != std::string::npos && item.substr(0, eq) == t.name) thing = &t;
            const auto index = thing ? wholeNumber(item.substr(eq + 1), 1000) : std::nullopt;
            if (!index || *index < 10 || *index % 10 != 0 ||
                *index > 10u * static_cast<unsigned>(thing->levels))
                return refuse("--upgrades", wants, upgrades);
            o.startUpgrades.emplace_back(thing->name, static_cast<int>(*index));
            at = comma + 1;
        }
    }
    if (app.count("--advice-fd")) {
        auto fd = wholeNumber(adviceFd, 1024);
        if (!fd || *fd < 3) return refuse("--advice-fd", "an open descriptor from 3 to 1024", adviceFd);
        o.adviceFd = static_cast<int>(*fd);
    }
    if (o.player.buysByNeed && o.adviceFd < 0) {
        std::fprintf(stderr, "--player: buys=need asks the balance tool what to buy; give --advice-fd\n");
        return 2;
    }
    return std::nullopt;
}
