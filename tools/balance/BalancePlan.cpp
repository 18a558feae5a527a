/*
 * Turns a plan into the list of headless games to play and spells each out as a command line.
 * makeJobs crosses levels, profiles, runs and sides, asks freshTwin which profiles need no
 * fresh-save games, and gives each job a seed from gameSeed and a clock start from gameEpoch.
 * commandFor then writes one job as arguments. Everything follows from the arguments, with no
 * state kept between calls, so the same plan gives the same jobs.
 */
#include "BalancePlan.h"

#include <algorithm>
#include <regex>

#include "selfplay/SkillDice.h"

namespace balance {

namespace {
// FNV-1a: a profile's name as a number, the same on every machine.
std::uint64_t nameHash(const std::string& name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
    return h;
}
// Must stay clear of the level indices 0 to 39, or a campaign would share its seeds with a level's
// games.
constexpr std::uint64_t kCampaignSlot = 1000;
constexpr long long kYear = 365LL * 24 * 3600;
}  // namespace

std::vector<LevelId> allLevels() {
    std::vector<LevelId> out;
    for (int w = 1; w <= 4; ++w)
        for (int l = 1; l <= 10; ++l) out.push_back({w, l});
    return out;
}

// On failure `out` keeps the items read before the bad one. Repeats are dropped and the order is
// kept: "1-4,1-1,1-4" gives 1-4, 1-1.
bool parseLevels(const std::string& text, std::vector<LevelId>& out, std::string& error) {
    out.clear();
    if (text == "all") {
        out = allLevels();
        return true;
    }
    static const std::regex kLevel("^([1-4])-([1-9]|10)$");
    std::size_t at = 0;
    // `<=` gives the text after a last comma its turn: "1-1," ends with an empty item, which is
    // refused, as is an empty text.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        std::smatch m;
        if (!std::regex_match(item, m, kLevel)) {
            error = "not a level (1-1 to 4-10): \"" + item + "\"";
            return false;
        }
        const LevelId id{std::stoi(m[1]), std::stoi(m[2])};
        bool seen = false;
        for (const LevelId& l : out) seen = seen || l == id;
        if (!seen) out.push_back(id);
        at = comma + 1;
    }
    return true;
}

// With stuckAfter at 100, a patience of 5 gives 100 and a patience of 60 gives 120.
int campaignPatience(const Plan& plan, const PlayerSkill& skill) {
    return std::max(plan.stuckAfter, 2 * skill.patience);
}

// The side is left out on purpose: both sides of a comparison must get the same seed for the same
// run.
std::uint64_t gameSeed(const Plan& plan, int profile, std::uint64_t slot, int run) {
    std::uint64_t s =
        SkillDice::mix(plan.seed, nameHash(plan.profiles[static_cast<std::size_t>(profile)].name));
    s = SkillDice::mix(s, slot);
    return SkillDice::mix(s, static_cast<std::uint64_t>(run));
}

// The remainder keeps every start within the 365 days from kBaseEpoch; a seed of 31536005 starts 5
// seconds after it.
long long gameEpoch(std::uint64_t seed) {
    return kBaseEpoch + static_cast<long long>(seed % static_cast<std::uint64_t>(kYear));
}

// The first match is returned, so a twin has no twin itself: with profiles 0, 1 and 2 alike, both
// 1 and 2 answer 0. A new field that matters in battle must join this comparison, or unlike
// players would share rows.
int freshTwin(const Plan& plan, int profile) {
    const PlayerSkill& a = plan.profiles[static_cast<std::size_t>(profile)];
    for (int q = 0; q < profile; ++q) {
        const PlayerSkill& b = plan.profiles[static_cast<std::size_t>(q)];
        if (a.perfect == b.perfect && a.tapsPerSecond == b.tapsPerSecond && a.tapJitter == b.tapJitter &&
            a.aimNoise == b.aimNoise && a.reactionSeconds == b.reactionSeconds && a.leads == b.leads &&
            a.usesPowerUps == b.usesPowerUps && a.powerUpSkill == b.powerUpSkill)
            return q;
    }
    return -1;
}

std::vector<Job> makeJobs(const Plan& plan) {
    std::vector<Job> jobs;
    auto add = [&](int side, int p, bool campaign, LevelId level, int run) {
        Job j;
        j.side = side;
        j.profile = p;
        j.campaign = campaign;
        j.level = level;
        j.run = run;
        const std::uint64_t slot = campaign ? kCampaignSlot : static_cast<std::uint64_t>(level.index());
        j.seed = gameSeed(plan, p, slot, run);
        // The battle's own randomness follows the clock: each run starts at its own second.
        j.epoch = gameEpoch(j.seed);
        jobs.push_back(j);
    };
    const int profiles = static_cast<int>(plan.profiles.size());
    const int sides = static_cast<int>(plan.sides.size());
    // Sides vary fastest, so the two games of a comparison stand next to each other in the list.
    if (plan.campaign)
        for (int p = 0; p < profiles; ++p)
            for (int r = 0; r < plan.runs; ++r)
                for (int side = 0; side < sides; ++side) add(side, p, true, {}, r);
    if (plan.fresh)
        for (const LevelId& level : plan.levels)
            for (int p = 0; p < profiles; ++p)
                if (freshTwin(plan, p) < 0)
                    for (int r = 0; r < plan.runs; ++r)
                        for (int side = 0; side < sides; ++side) add(side, p, false, level, r);
    return jobs;
}

std::vector<std::string> commandFor(const Plan& plan, const Job& job, const std::string& dir,
                                    const std::string& config) {
    const PlayerSkill& skill = plan.profiles[static_cast<std::size_t>(job.profile)];
    std::vector<std::string> args = {
        "--headless",
        "--start",
        "battle",
        "--config",
        config,
        "--data-dir",
        dir + "/data",
        "--battle-log",
        dir + "/battles.jsonl",
        "--player",
        // A single battle buys nothing: a player who buys by need asks only along a campaign.
        job.campaign ? skill.name + ":patience=" + std::to_string(campaignPatience(plan, skill))
                     : skill.name + (skill.buysByNeed ? ":buys=0" : ""),
        "--seed",
        std::to_string(job.seed),
        "--epoch",
        std::to_string(job.epoch),
    };
    const Side& side = plan.sides[static_cast<std::size_t>(job.side)];
    if (!side.tuning.empty()) args.insert(args.end(), {"--tuning", side.tuning});
    if (job.campaign) {
        args.insert(args.end(), {"--campaign", "--frames", std::to_string(plan.campaignFrames)});
        // Only this job may ask for advice, so only it is told the descriptor; whoever starts the
        // game must have it open.
        if (skill.buysByNeed) args.insert(args.end(), {"--advice-fd", std::to_string(kAdviceFd)});
    } else {
        args.insert(args.end(), {"--level", job.level.name(), "--battles", "1", "--frames",
                                 std::to_string(plan.freshFrames)});
    }
    return args;
}

}  // namespace balance
