/*
 * Holds the named player profiles and turns a description such as "regular:rate=3" into a
 * PlayerSkill and back into readable text. Parsing copies the profile named before the first
 * colon, then applies the key=value pairs from left to right, so a later pair overrides an earlier
 * one. A single bad pair rejects the whole description. Changing how the player shoots or uses
 * power-ups clears the perfect flag, which also decides the form of the text that describe()
 * gives.
 */
#include "selfplay/PlayerSkill.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "engine/base/DecimalNumber.h"

namespace {

struct NamedProfile {
    const char* name;
    PlayerSkill skill;
};

PlayerSkill person(const char* name, double rate, double jitter, double noise, double reaction, bool leads,
                   double powerUpSkill, bool buys, int patience) {
    // Fields not set here keep the struct's defaults: no buying by need, no replays and the assist
    // at 100.
    PlayerSkill s;
    s.name = name;
    s.perfect = false;
    s.tapsPerSecond = rate;
    s.tapJitter = jitter;
    s.aimNoise = noise;
    s.reactionSeconds = reaction;
    s.leads = leads;
    s.usesPowerUps = true;
    s.powerUpSkill = powerUpSkill;
    s.buysUpgrades = buys;
    s.patience = patience;
    return s;
}

// A casual player taps slowly and loosely at the body in front of it and never opens the
// armoury; a regular one keeps a steadier rhythm and spends what it earns; an expert taps near
// the cadence, leads its shots and waits for groups before spending a power-up.
const std::vector<NamedProfile>& profiles() {
    // Built once on first use. The perfect entry is simply a default PlayerSkill, so changing the
    // struct's defaults changes that profile.
    static const std::vector<NamedProfile> kProfiles = {
        {"casual", person("casual", 1.5, 0.3, 70, 0.9, false, 0.2, false, 5)},
        {"regular", person("regular", 2.5, 0.2, 40, 0.5, false, 0.5, true, 10)},
        {"expert", person("expert", 3.5, 0.1, 20, 0.3, true, 0.9, true, 20)},
        {"perfect", PlayerSkill{}},
    };
    return kProfiles;
}

bool flag(std::string_view text, bool& out) {
    // The comma stores the flag and then yields true for "understood"; other text leaves out
    // untouched.
    if (text == "1" || text == "yes") return out = true, true;
    if (text == "0" || text == "no") return out = false, true;
    return false;
}

void fail(std::string* error, const std::string& why) {
    // Callers may pass null when they do not want the reason.
    if (error) *error = why;
}

}  // namespace

const std::vector<std::string>& PlayerSkill::profileNames() {
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> names;
        // Taken from the profile table, so a new profile appears here and in the error text
        // without further work.
        for (const NamedProfile& p : profiles()) names.emplace_back(p.name);
        return names;
    }();
    return kNames;
}

std::optional<PlayerSkill> PlayerSkill::parse(const std::string& description, std::string* error) {
    const std::string_view all(description);
    // Without a colon, find gives npos and substr takes the whole text as the profile name.
    const std::string_view base = all.substr(0, all.find(':'));
    std::optional<PlayerSkill> skill;
    for (const NamedProfile& p : profiles())
        if (base == p.name) skill = p.skill;
    if (!skill) {
        std::string known;
        for (const std::string& n : profileNames()) known += " " + n;
        fail(error, "unknown player profile \"" + std::string(base) + "\"; known:" + known);
        return std::nullopt;
    }
    // The whole description becomes the name, so two variants of one profile can be told apart.
    skill->name = description;
    // At each turn, at stands on a colon. For "expert:rate=5" it starts at 6, next is 13 (the
    // end), and the pair is the 6 characters "rate=5". A trailing colon gives an empty key, which
    // is refused as unknown.
    for (std::size_t at = base.size(); at < all.size();) {
        const std::size_t next = std::min(all.find(':', at + 1), all.size());
        const std::string_view pair = all.substr(at + 1, next - at - 1);
        at = next;
        const std::size_t eq = pair.find('=');
        // With no equals sign the whole pair is the key and the value is empty.
        const std::string_view key = pair.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        double x = 0;
        bool b = false;
        const bool isNumber = engine::parseWholeDecimal(value, x);
        bool ok = true;
        // In this chain the range test comes before the assignment, and && stops at the first
        // failure, so a refused value never reaches its field. For whole-number keys the range
        // test also keeps the cast to int within bounds: patience=2.5 passes the range but fails
        // the comparison with 2.
        if (key == "rate")
            ok = isNumber && x > 0 && x <= 60 && (skill->tapsPerSecond = x, true);
        else if (key == "jitter")
            ok = isNumber && x >= 0 && x <= 1 && (skill->tapJitter = x, true);
        else if (key == "noise")
            ok = isNumber && x >= 0 && x <= 2000 && (skill->aimNoise = x, true);
        else if (key == "reaction")
            ok = isNumber && x >= 0 && x <= 60 && (skill->reactionSeconds = x, true);
        else if (key == "powerup-skill")
            ok = isNumber && x >= 0 && x <= 1 && (skill->powerUpSkill = x, true);
        else if (key == "patience")
            ok = isNumber && x >= 1 && x <= 100000 && x == static_cast<int>(x) &&
                 (skill->patience = static_cast<int>(x), true);
        else if (key == "replays")
            ok = isNumber && x >= 0 && x <= 100 && x == static_cast<int>(x) &&
                 (skill->replays = static_cast<int>(x), true);
        else if (key == "assist")
            ok = isNumber && x >= 50 && x <= 100 && x == static_cast<int>(x) &&
                 (skill->assistPercent = static_cast<int>(x), true);
        else if (key == "lead")
            ok = flag(value, b) && (skill->leads = b, true);
        else if (key == "powerups")
            ok = flag(value, b) && (skill->usesPowerUps = b, true);
        else if (key == "buys") {
            // Set on every buys pair, so "buys=need:buys=1" ends with the greedy order. Both need
            // and greedy also turn buying on; 0 or no turns it off.
            skill->buysByNeed = value == "need";
            ok = (skill->buysByNeed || value == "greedy") ? (skill->buysUpgrades = true, true)
                                                          : flag(value, b) && (skill->buysUpgrades = b, true);
        } else {
            fail(error, "unknown player parameter \"" + std::string(key) +
                            "\" (rate, jitter, noise, reaction, lead, powerups, powerup-skill, buys, "
                            "patience, replays, "
                            "assist)");
            // Returning here drops the pairs already applied, as they only changed the local copy.
            return std::nullopt;
        }
        if (!ok) {
            fail(error, "bad value \"" + std::string(value) + "\" for player parameter " + std::string(key));
            return std::nullopt;
        }
        // How long a campaign is borne, what the armoury is asked for, the levels played again and
        // the settings asked for change nobody's aim.
        if (key != "patience" && key != "buys" && key != "replays" && key != "assist") skill->perfect = false;
    }
    return skill;
}

std::string PlayerSkill::describe() const {
    char text[256];
    // The perfect player gets a sentence instead of its aim figures, which the self-player does
    // not use.
    if (perfect) {
        std::snprintf(
            text, sizeof text,
            "the game's own self-player: taps at the cadence, exact aim with lead, no delay; buys=%s "
            "patience=%d",
            buying(), patience);
        return text + extras();
    }
    // Flags are written as 1 or 0, which flag() reads back.
    std::snprintf(text, sizeof text,
                  "rate=%g jitter=%g noise=%g reaction=%g lead=%d powerups=%d powerup-skill=%g buys=%s "
                  "patience=%d",
                  tapsPerSecond, tapJitter, aimNoise, reactionSeconds, leads ? 1 : 0, usesPowerUps ? 1 : 0,
                  powerUpSkill, buying(), patience);
    return text + extras();
}

std::string PlayerSkill::extras() const {
    std::string more;
    // Defaults are left out, so a player with no replays and assist at 100 adds nothing.
    if (replays > 0) more += " replays=" + std::to_string(replays);
    if (assistPercent < 100) more += " assist=" + std::to_string(assistPercent);
    return more;
}
