/*
 * Turns the journal's lines into a RunResult, one JSON object a line. parseJournal takes a line
 * with a string `stop` as the stop reason and anything else as a battle, whose fields the small
 * readers fetch and check by type. The first line that fits neither ends the parse with its text
 * in `error`; the battles read before it stay in `out`.
 */
#include "Journal.h"

#include <rapidjson/document.h>

#include <cstdlib>

namespace balance {

namespace {

// On false `out` is left as it was; a missing name and a value of another type are not told apart.
bool readInt(const rapidjson::Value& o, const char* name, int& out) {
    auto it = o.FindMember(name);
    if (it == o.MemberEnd() || !it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

bool readNumber(const rapidjson::Value& o, const char* name, double& out) {
    auto it = o.FindMember(name);
    if (it == o.MemberEnd() || !it->value.IsNumber()) return false;
    out = it->value.GetDouble();
    return true;
}

// The fields of a lost battle's breach and of the play's clock: lines from before them lack them.
bool readBreach(const rapidjson::Value& d, Battle& b) {
    // Absent, the field keeps Battle's default; present, it must be well formed or the whole line
    // is refused.
    if (auto at = d.FindMember("at"); at != d.MemberEnd()) {
        if (!at->value.IsInt64() || at->value.GetInt64() < 0) return false;
        b.at = at->value.GetInt64();
    }
    if (d.HasMember("wave") && (!readInt(d, "wave", b.wave) || b.wave < 0)) return false;
    if (auto boss = d.FindMember("boss"); boss != d.MemberEnd()) {
        if (!boss->value.IsBool()) return false;
        b.boss = boss->value.GetBool();
    }
    if (auto blows = d.FindMember("blows"); blows != d.MemberEnd()) {
        if (!blows->value.IsObject()) return false;
        for (auto m = blows->value.MemberBegin(); m != blows->value.MemberEnd(); ++m) {
            char* end = nullptr;
            // The whole name must be a number: "12" gives 12, while "12x" leaves `end` at the x
            // and is refused. An empty name ends at once with 0, which the range check stops.
            const long type = std::strtol(m->name.GetString(), &end, 10);
            if (*end != '\0' || type < 1 || type > 99 || !m->value.IsNumber()) return false;
            b.blows.emplace_back(static_cast<int>(type), m->value.GetDouble());
        }
    }
    return true;
}

}  // namespace

bool parseJournal(const std::vector<std::string>& lines, RunResult& out, std::string& error) {
    out = RunResult{};
    for (const std::string& line : lines) {
        rapidjson::Document d;
        // The iterative parser does not recurse, so deep nesting in a line cannot exhaust the call
        // stack.
        d.Parse<rapidjson::kParseIterativeFlag>(line.c_str(), line.size());
        if (d.HasParseError() || !d.IsObject()) {
            error = "not JSON: " + line;
            return false;
        }
        if (auto stop = d.FindMember("stop"); stop != d.MemberEnd() && stop->value.IsString()) {
            out.stop = stop->value.GetString();
            continue;
        }
        Battle b;
        auto won = d.FindMember("won");
        auto ups = d.FindMember("upgrades");
        bool ok =
            won != d.MemberEnd() && won->value.IsBool() && ups != d.MemberEnd() && ups->value.IsObject();
        // The && chain stops at the first failure, and `ok` guards the loop below too, so `ups` is
        // not followed unless it was found.
        ok = ok && readInt(d, "world", b.level.world) && readInt(d, "level", b.level.level) &&
             readInt(d, "frames", b.frames) && readNumber(d, "wall", b.wall) &&
             readNumber(d, "progress", b.progress) && readInt(d, "coinsBefore", b.coinsBefore) &&
             readInt(d, "coinsAfter", b.coinsAfter) && readInt(d, "goldBefore", b.goldBefore) &&
             readInt(d, "goldAfter", b.goldAfter) && readInt(d, "powerUps", b.powerUps) &&
             readInt(d, "shots", b.shots) && readBreach(d, b);
        for (std::size_t i = 0; ok && i < b.upgrades.size(); ++i)
            ok = readInt(ups->value, kUpgradeNames[i], b.upgrades[i]);
        if (!ok || b.level.world < 1 || b.level.world > 4 || b.level.level < 1 || b.level.level > 10) {
            error = "not a battle line: " + line;
            return false;
        }
        b.won = won->value.GetBool();
        out.battles.push_back(std::move(b));
    }
    return true;
}

}  // namespace balance
