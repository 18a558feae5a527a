/*
 * Decides a purchase by trial battles: a question line becomes a level, upgrades and priced
 * choices, and the scores of the battles fought for each choice become an answer line. Question,
 * keys and scores are tied by position: trialKeys puts buying nothing at 0 and q.next[i] at i + 1,
 * and answer reads the scores back in that order. trialJob and trialCommand turn one key and a
 * battle number into a game to start.
 */
#include "PurchaseTrials.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <tuple>

namespace balance {

namespace {

// The trials' seeds, apart from the campaigns' (1000) and the levels' (0 to 39).
constexpr std::uint64_t kTrialSlot = 2000;

int kindOf(const std::string& name) {
    for (int k = 0; k < kUpgradeKinds; ++k)
        if (name == kUpgradeNames[k]) return k;
    return -1;
}

}  // namespace

std::optional<Question> parseQuestion(const std::string& line, std::string& error) {
    rapidjson::Document d;
    d.Parse(line.c_str(), line.size());
    Question q;
    auto refuse = [&]() -> std::optional<Question> {
        error = "not a question of what to buy: " + line;
        return std::nullopt;
    };
    if (d.HasParseError() || !d.IsObject()) return refuse();
    auto world = d.FindMember("world"), level = d.FindMember("level"), ups = d.FindMember("upgrades"),
         next = d.FindMember("next");
    if (world == d.MemberEnd() || !world->value.IsInt() || level == d.MemberEnd() || !level->value.IsInt() ||
        ups == d.MemberEnd() || !ups->value.IsObject() || next == d.MemberEnd() || !next->value.IsArray())
        return refuse();
    q.level = {world->value.GetInt(), level->value.GetInt()};
    if (q.level.world < 1 || q.level.world > 4 || q.level.level < 1 || q.level.level > 10) return refuse();
    for (int k = 0; k < kUpgradeKinds; ++k) {
        auto m = ups->value.FindMember(kUpgradeNames[k]);
        if (m == ups->value.MemberEnd() || !m->value.IsInt()) return refuse();
        q.upgrades[static_cast<std::size_t>(k)] = m->value.GetInt();
    }
    for (const auto& v : next->value.GetArray()) {
        if (!v.IsObject()) return refuse();
        auto thing = v.FindMember("thing"), price = v.FindMember("price"), in = v.FindMember("in");
        if (thing == v.MemberEnd() || !thing->value.IsString() || price == v.MemberEnd() ||
            !price->value.IsInt() || in == v.MemberEnd() || !in->value.IsString())
            return refuse();
        Question::Next n;
        n.kind = kindOf(thing->value.GetString());
        n.price = price->value.GetInt();
        n.currency = in->value.GetString();
        // The currency is itself a field name: a thing with `in` set to "gold" is paid from the
        // question's own "gold" member, and without such an integer the question is refused.
        auto purse = d.FindMember(n.currency.c_str());
        auto acts = v.FindMember("acts");
        if (n.kind < 0 || n.price < 0 || purse == d.MemberEnd() || !purse->value.IsInt() ||
            acts == v.MemberEnd() || !acts->value.IsBool())
            return refuse();
        n.affordable = purse->value.GetInt() >= n.price;
        // What plays no part at the level at hand cannot raise the chance of winning it.
        if (acts->value.GetBool()) q.next.push_back(n);
    }
    // A purse that pays for nothing yet has nothing to decide: its things are not weighed.
    std::vector<Question::Next> weighed;
    // With 100 in a purse and prices of 80 and 150, both things stay, so the dearer one can still
    // be found worth saving for. With 50 in it, both go.
    for (const Question::Next& n : q.next) {
        bool paysSome = false;
        for (const Question::Next& m : q.next)
            paysSome = paysSome || (m.currency == n.currency && m.affordable);
        if (paysSome) weighed.push_back(n);
    }
    q.next = std::move(weighed);
    return q;
}

bool TrialKey::operator<(const TrialKey& o) const {
    return std::tie(side, profile, level.world, level.level, upgrades) <
           std::tie(o.side, o.profile, o.level.world, o.level.level, o.upgrades);
}

std::vector<TrialKey> trialKeys(int side, int profile, const Question& q) {
    std::vector<TrialKey> keys{{side, profile, q.level, q.upgrades}};
    for (const Question::Next& n : q.next) {
        TrialKey up = keys.front();
        // Ten index points are one upgrade step: 10, none bought, becomes 20. Each key starts from
        // the held upgrades, so the raises do not add up from key to key.
        up.upgrades[static_cast<std::size_t>(n.kind)] += 10;
        keys.push_back(up);
    }
    return keys;
}

std::string answer(const Question& q, const std::vector<TrialScore>& scores) {
    // More wins; among equals, a way at least a point further through the level on the mean (a
    // hair's breadth is nothing a player would pay for).
    auto better = [](const TrialScore& a, const TrialScore& b) {
        // `progress` is a sum, so a point more on the mean is `battles` more in the sum: with 20
        // battles, 1020 beats 1000 and 1019 does not. The floor of 1 keeps equal scores from
        // beating each other when no battle was fought.
        return a.wins != b.wins ? a.wins > b.wins : a.progress >= b.progress + std::max(1, a.battles);
    };
    // `scores` must hold at least the entry for buying nothing, since one is taken off its size.
    const std::size_t ways = std::min(scores.size() - 1, q.next.size());
    // The best of each currency among those that beat buying nothing.
    std::vector<std::size_t> bestOf;  // into scores, one for each currency seen
    for (std::size_t i = 1; i <= ways; ++i) {
        if (!better(scores[i], scores[0])) continue;
        bool seen = false;
        for (std::size_t& b : bestOf) {
            if (q.next[b - 1].currency != q.next[i - 1].currency) continue;
            seen = true;
            if (better(scores[i], scores[b])) b = i;
        }
        if (!seen) bestOf.push_back(i);
    }
    std::size_t buy = 0;
    // A currency whose best thing is too dear gives no purchase; its second best is not tried,
    // which is how that purse saves.
    for (std::size_t b : bestOf)
        if (q.next[b - 1].affordable && (buy == 0 || better(scores[b], scores[buy]))) buy = b;
    const std::string thing = buy == 0 ? "" : kUpgradeNames[q.next[buy - 1].kind];
    return "{\"buy\":\"" + thing + "\"}";
}

Job trialJob(const Plan& plan, const TrialKey& key, int n) {
    Job j;
    j.side = key.side;
    j.profile = key.profile;
    j.level = key.level;
    j.run = n;
    // The side is left out of the seed, so both sides of a comparison meet the same trial battles.
    j.seed = gameSeed(plan, key.profile, kTrialSlot + static_cast<std::uint64_t>(key.level.index()), n);
    j.epoch = gameEpoch(j.seed);
    return j;
}

std::vector<std::string> trialCommand(const Plan& plan, const TrialKey& key, int n, const std::string& dir,
                                      const std::string& config) {
    std::vector<std::string> args = commandFor(plan, trialJob(plan, key, n), dir, config);
    std::string ups;
    // An arrow at 20, a wall at 10 and ice at 30 give "arrow=20,ice=30": an index of 10 or less is
    // left out.
    for (int k = 0; k < kUpgradeKinds; ++k) {
        const int index = key.upgrades[static_cast<std::size_t>(k)];
        if (index > 10)
            ups += (ups.empty() ? "" : ",") + std::string(kUpgradeNames[k]) + "=" + std::to_string(index);
    }
    if (!ups.empty()) args.insert(args.end(), {"--upgrades", ups});
    return args;
}

}  // namespace balance
