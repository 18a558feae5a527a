#pragma once

#include <optional>
#include <string>
#include <vector>

// How a simulated player plays: how fast and how evenly the finger taps, how far a tap lands from
// where it was meant, how long a new target takes to be seen, whether walking enemies are led,
// how power-ups are used, whether the armoury is visited and how many lost tries at one level are
// borne. "perfect" is the game's own self-player: it taps at the cadence, aims exactly with lead
// and spares arrows an enemy does not need.
struct PlayerSkill {
    std::string name = "perfect";
    bool perfect = true;
    double tapsPerSecond = 4;    // the finger's mean rate while there is something to shoot
    double tapJitter = 0;        // spread of the gap between two taps, as a share of the mean gap
    double aimNoise = 0;         // standard deviation of a tap from its aim, design points per axis
    double reactionSeconds = 0;  // from a new target (or a charged slot) to the first move at it
    bool leads = true;           // aims where a walking enemy will be when the arrow gets there
    bool usesPowerUps = true;
    double powerUpSkill = 1;   // 0..1: how soon a charged slot is noticed and how long a group is awaited
    bool buysUpgrades = true;  // visits the armoury between battles (most useful first)
    // Buys, after a loss, what that loss asks for: the one thing that most raises the chance of
    // winning the level at hand, as the balance tool finds by playing it (buys=need).
    bool buysByNeed = false;

    int patience =
        100;  // lost tries at one level before a campaign is given up
              // After a lost try, a won level of the level page played again first, this many times, while it
    // pays better than the loss did: the genre's way of earning for the armoury.
    int replays = 0;
    // The assist mode the player turns on in the settings: the enemies' pace in per cent, 100 off.
    int assistPercent = 100;

    // "casual", "regular", "expert" or "perfect", optionally followed by ":key=value" pairs that
    // change it (rate, jitter, noise, reaction, lead, powerups, powerup-skill, buys, patience,
    // replays, assist).
    // A change of how it plays makes a simulated person of the perfect player too (patience and
    // buying leave it the game's own self-player). Null with a reason on error.
    static std::optional<PlayerSkill> parse(const std::string& description, std::string* error);
    static const std::vector<std::string>& profileNames();
    // The parameters in the words of parse(), e.g. "rate=2.5 jitter=0.2 noise=40 ...".
    std::string describe() const;

private:
    // " replays=N assist=P", for those set.
    std::string extras() const;
    // "0", "1" (the greedy order) or "need", as parse() reads it.
    const char* buying() const { return buysByNeed ? "need" : buysUpgrades ? "1" : "0"; }
};
