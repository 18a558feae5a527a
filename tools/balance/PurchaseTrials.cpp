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
         paid = d.FindMember("affordable");
    if (world == d.MemberEnd() || !world->value.IsInt() || level == d.MemberEnd() || !level->value.IsInt() ||
        ups == d.MemberEnd() || !ups->value.IsObject() || paid == d.MemberEnd() || !paid->value.IsArray())
        return refuse();
    q.level = {world->value.GetInt(), level->value.GetInt()};
    if (q.level.world < 1 || q.level.world > 4 || q.level.level < 1 || q.level.level > 10) return refuse();
    for (int k = 0; k < kUpgradeKinds; ++k) {
        auto m = ups->value.FindMember(kUpgradeNames[k]);
        if (m == ups->value.MemberEnd() || !m->value.IsInt()) return refuse();
        q.upgrades[static_cast<std::size_t>(k)] = m->value.GetInt();
    }
    for (const auto& v : paid->value.GetArray()) {
        const int k = v.IsString() ? kindOf(v.GetString()) : -1;
        if (k < 0) return refuse();
        q.affordable.push_back(k);
    }
    return q;
}

bool TrialKey::operator<(const TrialKey& o) const {
    return std::tie(side, profile, level.world, level.level, upgrades) <
           std::tie(o.side, o.profile, o.level.world, o.level.level, o.upgrades);
}

std::vector<TrialKey> trialKeys(int side, int profile, const Question& q) {
    std::vector<TrialKey> keys{{side, profile, q.level, q.upgrades}};
    for (int k : q.affordable) {
        TrialKey up = keys.front();
        up.upgrades[static_cast<std::size_t>(k)] += 10;
        keys.push_back(up);
    }
    return keys;
}

std::string answer(const Question& q, const std::vector<TrialScore>& scores) {
    // More wins; among equals, a way at least a point further through the level on the mean (a
    // hair's breadth is nothing a player would pay for).
    auto better = [](const TrialScore& a, const TrialScore& b) {
        return a.wins != b.wins ? a.wins > b.wins : a.progress >= b.progress + std::max(1, a.battles);
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < scores.size() && i <= q.affordable.size(); ++i)
        if (better(scores[i], scores[best])) best = i;
    const std::string thing = best == 0 ? "" : kUpgradeNames[q.affordable[best - 1]];
    return "{\"buy\":\"" + thing + "\"}";
}

Job trialJob(const Plan& plan, const TrialKey& key, int n) {
    Job j;
    j.side = key.side;
    j.profile = key.profile;
    j.level = key.level;
    j.run = n;
    j.seed = gameSeed(plan, key.profile, kTrialSlot + static_cast<std::uint64_t>(key.level.index()), n);
    j.epoch = gameEpoch(j.seed);
    return j;
}

std::vector<std::string> trialCommand(const Plan& plan, const TrialKey& key, int n, const std::string& dir,
                                      const std::string& config) {
    std::vector<std::string> args = commandFor(plan, trialJob(plan, key, n), dir, config);
    std::string ups;
    for (int k = 0; k < kUpgradeKinds; ++k) {
        const int index = key.upgrades[static_cast<std::size_t>(k)];
        if (index > 10)
            ups += (ups.empty() ? "" : ",") + std::string(kUpgradeNames[k]) + "=" + std::to_string(index);
    }
    if (!ups.empty()) args.insert(args.end(), {"--upgrades", ups});
    return args;
}

}  // namespace balance
