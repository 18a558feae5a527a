/*
 * Turns the command line into launch options, or into an exit code when the program should stop.
 * CLI11 holds the table of flags and writes the help, but the arguments first pass a shape check
 * built from that same table. Numbers, sizes and lists are taken as text, and after the parse each
 * is read strictly and held to its range. Some checks then compare flags with each other. The
 * options are filled as the checks go, so they are complete only when no exit code comes back.
 */
#include "app/LaunchOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "app/BuildInfo.h"
#include "app/DataFolder.h"
#include "app/GameScenes.h"

#include "economy/UpgradeLadder.h"

namespace {

// A whole number written plainly: digits only, no sign, no leading zero, at most `max`.
std::optional<std::uint64_t> wholeNumber(const std::string& text, std::uint64_t max) {
    // A lone "0" passes, while "007" and the empty text do not.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // The limit is tested before the digit is added, so the value cannot overflow. With max
        // 10, "10" passes: at the 0, value 1 is not above (10 - 0) / 10 = 1. "11" fails: at the
        // second 1, value 1 is above (10 - 1) / 10 = 0.
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Past max, long before 2^64 wraps (and a digit alone may already be past a small max).
        if (digit > max || value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Gives back the exit code for a bad command line, so a check can print its line and leave in one
// return statement.
int refuse(const char* flag, const std::string& wants, const std::string& value) {
    std::fprintf(stderr, "%s takes %s, not \"%s\"\n", flag, wants.c_str(), value.c_str());
    return 2;
}

// The shape of the command line, checked before CLI11 reads the values, so that every mistake is
// one line naming the flag and exit code 2 (CLI11 answers with codes of its own). Each flag is
// --name or --name=value; a flag that takes a value takes the next argument unless that is a flag.
std::optional<std::string> shapeError(const CLI::App& app, int argc, char** argv) {
    // Long and short spellings of a flag lead to the same option pointer, which is how two
    // spellings of one flag are later known to be a repeat.
    std::map<std::string, const CLI::Option*> flags;
    for (const CLI::Option* opt : app.get_options()) {
        for (const std::string& name : opt->get_lnames()) flags["--" + name] = opt;
        for (const std::string& name : opt->get_snames()) flags["-" + name] = opt;
    }
    std::map<const CLI::Option*, std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is refused here too, being shorter than two characters.
        if (arg.size() < 2 || arg[0] != '-')
            return "unexpected argument \"" + arg + "\": every setting is a flag (kobar --help lists them)";
        if (arg == "--")
            return "unexpected argument \"--\": kobar takes flags only (kobar --help lists them)";
        // Only the first "=" splits, so "--upgrades=arrow=20" names --upgrades and leaves
        // "arrow=20" as its value. Without any "=", the position is npos and substr gives the
        // whole argument.
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        auto it = flags.find(name);
        if (it == flags.end()) return "unknown flag " + name + " (kobar --help lists them)";
        const CLI::Option* opt = it->second;
        // The spelling first used is kept beside the option, so that "-h --help" can be answered
        // with both names.
        if (auto [at, fresh] = seen.emplace(opt, name); !fresh)
            return name == at->second ? name + " is given twice; give it once"
                                      : name + " and " + at->second + " are the same flag; give it once";
        // Options that are plain flags expect no values, so their minimum is 0.
        const bool takesValue = opt->get_expected_min() > 0;
        if (!takesValue && eq != std::string::npos)
            return name + " takes no value, not \"" + arg.substr(eq + 1) + "\"";
        // Only a leading "--" marks the next argument as a flag; a value that starts with a single
        // dash gets past this check.
        if (takesValue && eq == std::string::npos) {
            if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0)
                return name + " needs a value (" + opt->get_type_name() + ")";
            // Steps over the value, which would otherwise be judged as an argument of its own in
            // the next round.
            ++i;
        }
    }
    return std::nullopt;
}

// Used by the help and by the refusal of --start, so both show the same names.
std::string sceneList() {
    std::string list;
    for (const std::string& name : gameSceneNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

std::string helpFooter() {
    // Only works the path out, so asking for help makes no folder. The line with the user's own
    // path is left out when there is none to show.
    std::string here = userDataFolder();
    return "The save (kobar.db) is kept in the user's data folder unless --data-dir names another:\n"
           "  $XDG_DATA_HOME/Drelko/Kobar/, or ~/.local/share/Drelko/Kobar/ when XDG_DATA_HOME is not set" +
           (here.empty() ? std::string() : "\n  (for you: " + here + ")") +
           "\n\n--start takes one of: " + sceneList() +
           "\n\nExit codes: 0 the run ended as asked; 1 it could not start or carry on (no display, no "
           "resources, no save);\n2 a bad command line, named on stderr; 3 a script command that could not "
           "be "
           "carried out.";
}

}  // namespace

std::string versionText() {
    return std::string("kobar ") + gameVersion() + " (commit " + gameCommit() + ")";
}

// An empty result means the launch may go on. Otherwise the value is the exit code: 0 after
// printing the help or the version, 2 after a refusal already explained on stderr.
std::optional<int> parseLaunchOptions(int argc, char** argv, LaunchOptions& o) {
    CLI::App app{"Kobar: guard the kingdom's wall."};
    // Taken as text, so that wholeNumber sets the rules and a refusal can quote exactly what was
    // typed.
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
    app.add_option("--window", window,
                   "Window size (default: two thirds of the screen, 1280x720 on a 1920x1080 one)")
        ->type_name("WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Fill the screen, at the desktop's own size");
    app.add_flag("--headless", o.headless, "No window: run frames back to back (for tests and tools)");
    app.add_option("--frames", frames, "Stop after N frames")->type_name("N");
    app.add_option("--epoch", epoch, "Headless clock start, in seconds since 1970")->type_name("SECONDS");
    app.add_option("--script", o.scriptFile, "Input script to play into the game")->type_name("FILE");
    app.add_option("--screenshot", o.screenshotFile, "Write a PNG of the last frame")->type_name("FILE");
    app.add_option("--start", o.startScene, "Begin in this scene instead of the splash (the names are below)")
        ->type_name("NAME");
    app.add_flag("--autoplay", o.autoplay, "The game plays itself");
    app.add_flag("--campaign", o.campaign,
                 "With --autoplay: go on from level to level, until the last level is won or the player "
                 "gives up at one");
    app.add_flag("--endless", o.endless,
                 "With --campaign: never stop (after the last level the campaign starts over; no level is "
                 "given up)");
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
    app.set_version_flag("--version", versionText, "Print the version and the commit it was built from");
    app.footer(helpFooter);
    // Has to come after the last flag is added, since the check knows only the flags the app holds
    // by then.
    if (auto error = shapeError(app, argc, argv)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
    // "--frames=" is an empty value, as "--frames ''" is; CLI11 takes only the second for one.
    std::vector<std::string> args;
    // "--frames=" becomes "--frames" and an empty argument. "--player=casual:rate=" stays whole,
    // because its first "=" is not its last character. The program's own name at index 0 is passed
    // on as it is.
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (i > 0 && arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.back() == '=' &&
            arg.find('=') == arg.size() - 1) {
            args.push_back(arg.substr(0, arg.size() - 1));
            args.emplace_back();
        } else {
            args.push_back(std::move(arg));
        }
    }
    // The pointers are taken only once args is complete: adding to it could move the strings and
    // leave them dangling. args must also outlive the parse.
    std::vector<char*> argvIn;
    for (std::string& a : args) argvIn.push_back(a.data());
    // CLI11 reports a request for help or the version by throwing. Both types derive from
    // ParseError, so their handlers must stand before that one or they would end with code 2.
    try {
        app.parse(static_cast<int>(argvIn.size()), argvIn.data());
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        // What the shape check let through and CLI11 still refuses; its text names the flag.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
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
    // The count tells a flag given with nothing from one that was left out, as the string alone
    // may be empty in both cases.
    for (const PathFlag& p : paths)
        if (app.count(p.flag) && p.value->empty()) return refuse(p.flag, p.wants, *p.value);

    if (app.count("--window")) {
        // "1280x720" splits at the first x into 1280 and 720. In "1280x720x2" the second part is
        // "720x2", which is not a number, and without an x both sides stay empty; either way the
        // size is refused.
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
        // Zero is a real limit and differs from leaving the flag out: the runner then stops before
        // its first frame, while an empty value sets no limit.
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
        // The runner makes a simulated player only when this is set, so the skill would have no
        // effect without it.
        o.autoplay = true;
    }
    if (app.count("--seed")) {
        // The whole 64-bit range is allowed. 18446744073709551615 is read, and one more is refused
        // at its last digit, before the value could wrap.
        auto n = wholeNumber(seed, UINT64_MAX);
        if (!n) return refuse("--seed", "a whole number", seed);
        o.seed = *n;
    }
    if (app.count("--battles")) {
        auto n = wholeNumber(battles, LaunchOptions::kMaxBattles);
        // Zero is read as a number but refused here, unlike for --frames.
        if (!n || *n < 1)
            return refuse("--battles",
                          "a whole number from 1 to " + std::to_string(LaunchOptions::kMaxBattles), battles);
        o.battles = static_cast<int>(*n);
    }
    // Checked after the parse, so the order of the two flags on the command line does not matter.
    if (o.endless && !o.campaign) {
        std::fprintf(stderr, "--endless goes with --campaign\n");
        return 2;
    }
    if (app.count("--start")) {
        // Checked against the names alone, before any scene is registered, so a wrong name is
        // refused before the runner opens the save or a window.
        const auto& names = gameSceneNames();
        if (std::find(names.begin(), names.end(), o.startScene) == names.end())
            return refuse("--start", "one of " + sceneList(), o.startScene);
    }
    if (app.count("--level")) {
        // "2-7" gives world 2 and level 7. The upper limits are held by wholeNumber, so "5-1" and
        // "1-11" come back empty, and zero is caught by the test below. The limits also stand in
        // the refusal's text and must change with it.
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
        // Lists for the refusal only the things that can be given an index: those of the battle
        // that have levels.
        std::string things;
        for (const UpgradeLadder::Thing& t : UpgradeLadder::kThings)
            if (t.inBattle && t.levels > 0) things += std::string(things.empty() ? "" : ", ") + t.name;
        const std::string wants = "THING=INDEX,... with things of the battle (" + things +
                                  ") and indices 10, 20, ... up to the thing's last level";
        // "at" may equal the size, so that an empty item is still looked at: "arrow=20," ends with
        // one and is refused, as is an empty list. For "arrow=20,fireball=30", 20 characters long,
        // the items start at 0 and 9; then "at" is 21 and the loop ends.
        for (std::size_t at = 0; at <= upgrades.size();) {
            const std::size_t comma = std::min(upgrades.find(',', at), upgrades.size());
            const std::string item = upgrades.substr(at, comma - at);
            const std::size_t eq = item.find('=');
            // Stays null for an unknown name or an item without "=", and then no index is read, so
            // the test that uses the thing's levels is not reached.
            const UpgradeLadder::Thing* thing = nullptr;
            for (const UpgradeLadder::Thing& t : UpgradeLadder::kThings)
                if (t.inBattle && eq != std::string::npos && item.substr(0, eq) == t.name) thing = &t;
            const auto index = thing ? wholeNumber(item.substr(eq + 1), 1000) : std::nullopt;
            // Ten index steps make one level: a thing with 3 levels takes 10, 20 or 30, while 25
            // and 40 are refused.
            if (!index || *index < 10 || *index % 10 != 0 ||
                *index > 10u * static_cast<unsigned>(thing->levels))
                return refuse("--upgrades", wants, upgrades);
            // A thing named twice is kept twice. The launch raises an upgrade only while it is
            // below the index asked for, so the higher one counts.
            o.startUpgrades.emplace_back(thing->name, static_cast<int>(*index));
            at = comma + 1;
        }
    }
    if (app.count("--advice-fd")) {
        auto fd = wholeNumber(adviceFd, 1024);
        // Descriptors 0, 1 and 2 are the standard streams, which the run uses for its own output.
        if (!fd || *fd < 3) return refuse("--advice-fd", "an open descriptor from 3 to 1024", adviceFd);
        o.adviceFd = static_cast<int>(*fd);
    }
    // Stands after both flags have been read, as it needs the player's habits and the descriptor
    // together. The flag accepts nothing below 3, so a negative descriptor means none was given.
    if (o.player.buysByNeed && o.adviceFd < 0) {
        std::fprintf(stderr, "--player: buys=need asks the balance tool what to buy; give --advice-fd\n");
        return 2;
    }
    return std::nullopt;
}
