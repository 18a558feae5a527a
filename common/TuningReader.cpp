/*
 * Turns the tuning file's text into a Tuning, or into one error that names the first faulty place.
 * read() finds and loads the file, parse() bounds its size and nesting before the JSON parser
 * runs, and a function for each larger section then walks its part of the document. They share one
 * Reader whose failure flag, once set, stays set: later checks do nothing, so the first error text
 * survives. Objects have their exact keys confirmed before they are indexed, and a Tuning is
 * handed out only when no check failed.
 */
#include "common/TuningReader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/BoundedJson.h"
#include "engine/base/FileUtils.h"
#include "engine/base/RefusalText.h"

namespace {

using rapidjson::Value;

// Each name is both a key the file must use and, by its position, the index into levelWeights;
// reordering them would swap the kingdoms' weights.
constexpr const char* kKingdoms[Tuning::kWorlds] = {"Nri", "Benin", "Sokoto", "Oyo"};
// The order must stay that of Tuning::PowerUps::slots, because the position here is the index
// there.
constexpr const char* kSlots[Tuning::kPowerUpSlots] = {"ice", "idol", "fireball", "lightning"};
constexpr const char* kFormationLetters = "abcde";

// What a value must be, for the error that refuses it: "a weight is a whole number from 1 to 100000".
struct Range {
    const char* what;
    double low, high;
    bool lowExcluded = false;  // "more than low": a speed of 0 would never reach the wall
};

// Both bounds are allowed unless the last field is true: a life of 0 is refused, while a damage of
// 0 passes.
constexpr Range kLife{"a life", 0, 1e6, true};
constexpr Range kSpeed{"a speed in points a frame", 0, 100, true};
constexpr Range kDamage{"a damage", 0, 1e6};
constexpr Range kStrikeFrames{"a number of frames between strikes", 1, 1e5};
constexpr Range kEnemyWeight{"an enemy's weight", 0, 1e4, true};
constexpr Range kWaveSeconds{"a number of seconds", 0, 600, true};
constexpr Range kCap{"a number of enemies", 1, 100};
constexpr Range kLevelWeight{"a level's weight", 1, 100000};
constexpr Range kWallLife{"a wall's life", 1, 1e6};
constexpr Range kArrowDamage{"an arrow's damage", 1, 1e6};
constexpr Range kReach{"a range in points", 0, 4000};
constexpr Range kSeconds{"a number of seconds", 0, 600, true};
constexpr Range kRecharge{"a number of frames", 1, 1e6};
constexpr Range kLevelCode{"a level code (world x 10 + level)", 0, 100};
constexpr Range kCoinsPer{"a number of coins", 0, 100000};
constexpr Range kGold{"an amount of gold", 0, 100000};
constexpr Range kPrice{"a price", 0, 10000000};
constexpr Range kPercent{"a percentage", 0, 100};
constexpr Range kStrongerPercent{"a percentage of the arrows' damage", 100, 1000};

std::string shown(const Value& v) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    v.Accept(writer);
    std::string text(out.GetString(), out.GetSize());
    // Keeps a whole object given in the wrong place from flooding the message: 37 bytes and three
    // dots make 40.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string number(double x) {
    Value v(x);
    // A bound of 100000 then reads "100000" and not "100000.0". The limit of 1e15 keeps the cast
    // within 64 bits.
    if (x == std::floor(x) && std::fabs(x) < 1e15) v.SetInt64(static_cast<std::int64_t>(x));
    return shown(v);
}

// Walks the document, naming each place by its keys ("enemies.7.life"); the first fault stops it.
class Reader {
public:
    // The reference is kept, so the caller's string must outlive the Reader; it is written only on
    // the first fault.
    explicit Reader(std::string& error) : error_(error) {}

    bool failed() const { return failed_; }

    // `v` is an object with exactly these keys, each once.
    bool object(const Value& v, const std::string& path, const std::vector<std::string>& keys) {
        if (failed_) return false;
        if (!v.IsObject()) return fail(path, shown(v) + " is not an object of keys");
        // Runs parallel to `keys`. The parser keeps both members of a repeated key and a lookup
        // would find just one of them, so a repeat has to be caught here.
        std::vector<bool> seen(keys.size(), false);
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
            const std::string name(m->name.GetString(), m->name.GetStringLength());
            std::size_t i = 0;
            while (i < keys.size() && keys[i] != name) ++i;
            // A misspelt "lief" under enemy 7 is reported as "enemies.7.lief is not a key of the
            // tuning (misspelt?)", before the absence of "life" is noticed.
            if (i == keys.size()) return failKey(join(path, name), "is not a key of the tuning (misspelt?)");
            if (seen[i]) return failKey(join(path, name), "is given twice");
            seen[i] = true;
        }
        // Unknown and repeated keys are already refused, so a key not seen by now is missing.
        // After a true result the caller may index each of `keys`, which rapidjson requires to
        // exist.
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!seen[i]) return failKey(join(path, keys[i]), "is missing");
        return true;
    }

    // `v` is an array of exactly `n` values.
    bool array(const Value& v, const std::string& path, std::size_t n, const char* ofWhat) {
        if (failed_) return false;
        // Callers use the list's positions as indices into fixed-size arrays, so a longer list
        // must not get through.
        if (!v.IsArray() || v.Size() != n)
            return fail(path, shown(v) + " is not a list of " + std::to_string(n) + " " + ofWhat);
        return true;
    }

    void real(const Value& v, const std::string& path, const Range& r, float& out) {
        double x = 0;
        // The range is checked in double, before the narrowing to float. On a fault `out` keeps
        // its earlier value.
        if (check(v, path, r, false, x)) out = static_cast<float>(x);
    }

    void real(const Value& v, const std::string& path, const Range& r, double& out) {
        double x = 0;
        if (check(v, path, r, false, x)) out = x;
    }

    void whole(const Value& v, const std::string& path, const Range& r, int& out) {
        double x = 0;
        // The cast loses nothing: check() has let through only integers, and the highest bound
        // used with whole() is 10000000, well within an int.
        if (check(v, path, r, true, x)) out = static_cast<int>(x);
    }

    void formation(const Value& v, const std::string& path, int& out) {
        if (failed_) return;
        const std::string letters = kFormationLetters;
        if (v.IsString() && v.GetStringLength() == 1) {
            const std::size_t at = letters.find(v.GetString()[0]);
            if (at != std::string::npos) {
                // Formations count from 1: "c" is found at 2 and stored as 3.
                out = static_cast<int>(at) + 1;
                return;
            }
        }
        fail(path, shown(v) + " is not a formation; it is one of \"a\", \"b\", \"c\", \"d\" or \"e\"");
    }

    static std::string join(const std::string& path, const std::string& key) {
        // The document itself has an empty path, so its keys read "waves" and not ".waves".
        return path.empty() ? key : path + "." + key;
    }
    // The place of an element, with the level, rung or call it stands for: "levelWeights.Nri[2] (level 3)".
    static std::string at(const std::string& path, std::size_t i, const std::string& meaning) {
        return path + "[" + std::to_string(i) + "] (" + meaning + ")";
    }

private:
    bool check(const Value& v, const std::string& path, const Range& r, bool wholeOnly, double& x) {
        if (failed_) return false;
        // The rule in words, ready for either refusal below. kLife gives "a life is a number more
        // than 0 up to 1000000"; kCap read as whole gives "a number of enemies is a whole number
        // from 1 to 100".
        const std::string wants =
            std::string(r.what) + " is " + (wholeOnly ? "a whole number" : "a number") +
            (r.lowExcluded ? " more than " + number(r.low) + " up to " : " from " + number(r.low) + " to ") +
            number(r.high);
        // The way a number is written decides: 5 is an integer to the parser, but 5.0 is a double
        // and is refused where a whole number is wanted.
        if (!v.IsNumber() || (wholeOnly && !v.IsInt64()))
            return fail(path,
                        shown(v) + " is not " + (wholeOnly ? "a whole number" : "a number") + "; " + wants);
        x = v.GetDouble();
        // With the low bound excluded, the bound itself fails too: a speed of 0 is refused
        // although it is not below 0.
        if (!std::isfinite(x) || x > r.high || x < r.low || (r.lowExcluded && x <= r.low))
            return fail(path, shown(v) + " is out of range; " + wants);
        return true;
    }

    // "waves.loneEnemyCap: 0 is out of range; ..."; the whole file is "the tuning".
    bool fail(const std::string& path, const std::string& why) {
        // Faults of a value get a colon after the place; faults of a key read on as a sentence,
        // such as "waves.loneEnemyCap is missing".
        return failKey((path.empty() ? std::string("the tuning") : path) + ":", why);
    }
    bool failKey(const std::string& key, const std::string& why) {
        // Later faults must not overwrite the first. The false returned lets callers fail and
        // return in one statement.
        if (!failed_) error_ = key + " " + why;
        failed_ = true;
        return false;
    }

    std::string& error_;
    bool failed_ = false;
};

// Upgrade index 10 to 80, a value for each.
void byRung(Reader& r, const Value& v, const std::string& path, const Range& range,
            std::array<int, Tuning::kRungs>& out) {
    // Builds "10", "20" and so on to "80": position 2 gives 10 + 2 * 10 = 30, so a key's position
    // is also its rung in `out`.
    std::vector<std::string> keys;
    for (int i = 0; i < Tuning::kRungs; ++i)
        keys.push_back(std::to_string(Tuning::kFirstRungIndex + i * Tuning::kRungStep));
    if (!r.object(v, path, keys)) return;
    for (int i = 0; i < Tuning::kRungs; ++i)
        r.whole(v[keys[static_cast<std::size_t>(i)].c_str()],
                Reader::join(path, keys[static_cast<std::size_t>(i)]), range,
                out[static_cast<std::size_t>(i)]);
}

// numbered(3) gives "1", "2", "3": the keys count from 1, while their positions serve as array
// indices from 0.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> keys;
    for (int i = 1; i <= count; ++i) keys.push_back(std::to_string(i));
    return keys;
}

void enemies(Reader& r, const Value& v, Tuning& t) {
    const std::string path = "enemies";
    const std::vector<std::string> types = numbered(Tuning::kEnemyTypes);
    if (!r.object(v, path, types)) return;
    // Position 6 holds the key "7", so enemy type 7 lands in t.enemies[6].
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::string p = Reader::join(path, types[i]);
        const Value& e = v[types[i].c_str()];
        if (!r.object(e, p,
                      {"life", "speedPointsPerFrame", "damagePerStrike", "framesBetweenStrikes", "weight"}))
            return;
        // Written field by field, so a fault can leave an entry half filled; parse() then discards
        // the whole Tuning.
        Tuning::EnemyType& out = t.enemies[i];
        r.real(e["life"], Reader::join(p, "life"), kLife, out.life);
        r.real(e["speedPointsPerFrame"], Reader::join(p, "speedPointsPerFrame"), kSpeed, out.speed);
        r.real(e["damagePerStrike"], Reader::join(p, "damagePerStrike"), kDamage, out.damage);
        r.real(e["framesBetweenStrikes"], Reader::join(p, "framesBetweenStrikes"), kStrikeFrames,
               out.breakInterval);
        r.real(e["weight"], Reader::join(p, "weight"), kEnemyWeight, out.weight);
    }
}

void waves(Reader& r, const Value& v, Tuning& t) {
    const std::string path = "waves";
    if (!r.object(v, path,
                  {"secondsBetweenWaves", "formationsByLevel", "formationCapByLevel", "loneEnemyCap"}))
        return;
    r.real(v["secondsBetweenWaves"], Reader::join(path, "secondsBetweenWaves"), kWaveSeconds,
           t.waves.seconds);

    const std::string fp = Reader::join(path, "formationsByLevel");
    const std::vector<std::string> levels = numbered(Tuning::kLevelsPerWorld);
    const Value& formations = v["formationsByLevel"];
    // A fault in the formations' keys only skips this block. The reads after it still run, but do
    // nothing once the Reader has failed.
    if (r.object(formations, fp, levels)) {
        for (std::size_t l = 0; l < levels.size(); ++l) {
            const std::string p = Reader::join(fp, levels[l]);
            const Value& calls = formations[levels[l].c_str()];
            if (!r.array(calls, p, Tuning::kWaveSlots, "formations, one a call")) return;
            // array() has made Size() equal to kWaveSlots, so `s` stays within the row. Errors
            // count calls from 1: the first of level 3 is "waves.formationsByLevel.3[0] (call 1)".
            for (rapidjson::SizeType s = 0; s < calls.Size(); ++s)
                r.formation(calls[s], Reader::at(p, s, "call " + std::to_string(s + 1)),
                            t.waves.formations[l][s]);
        }
    }

    const std::string cp = Reader::join(path, "formationCapByLevel");
    const Value& caps = v["formationCapByLevel"];
    if (r.array(caps, cp, Tuning::kLevelsPerWorld, "caps, one a level"))
        for (rapidjson::SizeType l = 0; l < caps.Size(); ++l)
            r.whole(caps[l], Reader::at(cp, l, "level " + std::to_string(l + 1)), kCap,
                    t.waves.formationCap[l]);
    r.whole(v["loneEnemyCap"], Reader::join(path, "loneEnemyCap"), kCap, t.waves.loneEnemyCap);
}

void levelWeights(Reader& r, const Value& v, Tuning& t) {
    const std::string path = "levelWeights";
    // The names are listed one by one here and looped over below, so a change of kWorlds needs
    // this list changed with it; otherwise the loop would index a key that was never checked.
    if (!r.object(v, path, {kKingdoms[0], kKingdoms[1], kKingdoms[2], kKingdoms[3]})) return;
    for (std::size_t w = 0; w < Tuning::kWorlds; ++w) {
        const std::string p = Reader::join(path, kKingdoms[w]);
        const Value& weights = v[kKingdoms[w]];
        if (!r.array(weights, p, Tuning::kLevelsPerWorld, "weights, one a level")) return;
        for (rapidjson::SizeType l = 0; l < weights.Size(); ++l)
            r.whole(weights[l], Reader::at(p, l, "level " + std::to_string(l + 1)), kLevelWeight,
                    t.levelWeights[w][l]);
    }
}

void powerUps(Reader& r, const Value& v, Tuning& t) {
    const std::string path = "powerUps";
    if (!r.object(v, path, {"rangePointsByUpgradeIndex", "strikeDamage", "freezeSeconds", "slots"})) return;
    // A range may be 0, unlike the wall's life and the arrows' damage, which go through byRung()
    // too but start at 1.
    byRung(r, v["rangePointsByUpgradeIndex"], Reader::join(path, "rangePointsByUpgradeIndex"), kReach,
           t.powerUps.range);
    r.whole(v["strikeDamage"], Reader::join(path, "strikeDamage"), kDamage, t.powerUps.strikeDamage);
    r.real(v["freezeSeconds"], Reader::join(path, "freezeSeconds"), kSeconds, t.powerUps.freezeSeconds);
    const std::string sp = Reader::join(path, "slots");
    const Value& slots = v["slots"];
    // As with the kingdoms, this list must name as many slots as the loop below visits.
    if (!r.object(slots, sp, {kSlots[0], kSlots[1], kSlots[2], kSlots[3]})) return;
    for (std::size_t s = 0; s < Tuning::kPowerUpSlots; ++s) {
        const std::string p = Reader::join(sp, kSlots[s]);
        const Value& slot = slots[kSlots[s]];
        if (!r.object(slot, p, {"rechargeFrames", "opensAboveLevelCode"})) return;
        r.whole(slot["rechargeFrames"], Reader::join(p, "rechargeFrames"), kRecharge,
                t.powerUps.slots[s].rechargeFrames);
        r.whole(slot["opensAboveLevelCode"], Reader::join(p, "opensAboveLevelCode"), kLevelCode,
                t.powerUps.slots[s].opensAboveLevelCode);
    }
}

void payouts(Reader& r, const Value& v, Tuning& t) {
    const std::string path = "payouts";
    if (!r.object(
            v, path,
            {"coinsPerKillPerWeight", "victoryCoinsPerLevelCode", "victoryCoinsPerWallLife", "victoryGold"}))
        return;
    r.whole(v["coinsPerKillPerWeight"], Reader::join(path, "coinsPerKillPerWeight"), kCoinsPer,
            t.payouts.coinsPerKillWeight);
    r.whole(v["victoryCoinsPerLevelCode"], Reader::join(path, "victoryCoinsPerLevelCode"), kCoinsPer,
            t.payouts.coinsPerLevelCode);
    // The one payout that may be a fraction: 0.5 coins a point is accepted here, while the others
    // must be whole. The field is a double, which picks the overload without narrowing.
    r.real(v["victoryCoinsPerWallLife"], Reader::join(path, "victoryCoinsPerWallLife"), kCoinsPer,
           t.payouts.wallBonusPerLife);
    r.whole(v["victoryGold"], Reader::join(path, "victoryGold"), kGold, t.payouts.victoryGold);
}

void prices(Reader& r, const Value& v, Tuning& t) {
    const std::string path = "prices";
    std::vector<std::string> things;
    // The keys come from the same table that orders t.prices, so a thing added there is at once
    // required in the file and read into its own row.
    for (const Tuning::PricedThing& p : Tuning::kPricedThings) things.push_back(p.key);
    if (!r.object(v, path, things)) return;
    for (std::size_t i = 0; i < Tuning::kPricedThings.size(); ++i) {
        const Tuning::PricedThing& thing = Tuning::kPricedThings[i];
        const std::string p = Reader::join(path, thing.key);
        // Things differ in their number of levels: the arrow needs keys "1" to "7", the sling "1"
        // to "5". The sling's last two entries keep the 0 they were initialised with.
        const std::vector<std::string> levels = numbered(thing.levels);
        const Value& byLevel = v[thing.key];
        if (!r.object(byLevel, p, levels)) return;
        for (std::size_t l = 0; l < levels.size(); ++l)
            r.whole(byLevel[levels[l].c_str()], Reader::join(p, levels[l]), kPrice, t.prices[i][l]);
    }
}

void stars(Reader& r, const Value& v, Tuning& t) {
    const std::string path = "stars";
    if (!r.object(v, path, {"twoFromWallPercent", "threeFromWallPercent"})) return;
    r.whole(v["twoFromWallPercent"], Reader::join(path, "twoFromWallPercent"), kPercent,
            t.stars.twoFromWallPercent);
    r.whole(v["threeFromWallPercent"], Reader::join(path, "threeFromWallPercent"), kPercent,
            t.stars.threeFromWallPercent);
    // Reads the value again with twoFromWallPercent as its low bound, just to get the usual error
    // text. With 50 for two stars and 40 for three it says that 40 is out of range and must be
    // from 50 to 100; equal values pass. The test of failed() matters because after a fault the
    // two fields may not hold the file's values.
    if (!r.failed() && t.stars.threeFromWallPercent < t.stars.twoFromWallPercent)
        r.whole(v["threeFromWallPercent"], Reader::join(path, "threeFromWallPercent"),
                {"a percentage no lower than twoFromWallPercent",
                 static_cast<double>(t.stars.twoFromWallPercent), 100},
                t.stars.threeFromWallPercent);
}

void assist(Reader& r, const Value& v, Tuning& t) {
    const std::string path = "assist";
    if (!r.object(v, path, {"arrowDamagePercent"})) return;
    // The range starts at 100, so the assist can leave the arrows as they are or strengthen them,
    // but not weaken them.
    r.whole(v["arrowDamagePercent"], Reader::join(path, "arrowDamagePercent"), kStrongerPercent,
            t.assist.arrowDamagePercent);
}

}  // namespace

std::optional<Tuning> TuningReader::parse(std::string_view text, std::string& error) {
    // Repeats the limit read() gives to getContents(), for callers that pass their own text.
    if (text.size() > kMaxBytes) {
        error = "larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    // Measured on the raw text, before a document is built. It also bounds shown(), since writing
    // a value out recurses once for each level of nesting.
    if (engine::bounded_json::nestingDepth(text) > kMaxDepth) {
        error = "nests deeper than " + std::to_string(kMaxDepth);
        return std::nullopt;
    }
    rapidjson::Document doc;
    // Full precision: a speed of 0.1 must be the float a compiler makes of 0.1.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    // The parser reports a byte offset; it is turned into a line number, which is easier to find
    // in a file edited by hand.
    if (doc.HasParseError()) {
        error =
            std::string("not valid JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + " on line " +
            std::to_string(engine::lineAtOffset(text, static_cast<std::ptrdiff_t>(doc.GetErrorOffset()))) +
            ")";
        return std::nullopt;
    }
    // Starts with its built-in defaults, mostly zeros; as each key is required, a successful parse
    // replaces them all but the prices past a thing's levels.
    Tuning t;
    Reader r(error);
    // Must come before the sections, which index `doc` without looking first. The keys have to
    // match exactly, so an unknown section refuses the file as a missing one does.
    if (!r.object(doc, "",
                  {"enemies", "waves", "levelWeights", "wall", "arrows", "powerUps", "payouts", "prices",
                   "stars", "assist"}))
        return std::nullopt;
    // The order of these calls decides which fault is reported when a file has several: one in the
    // enemies hides one in the prices.
    enemies(r, doc["enemies"], t);
    waves(r, doc["waves"], t);
    levelWeights(r, doc["levelWeights"], t);
    if (r.object(doc["wall"], "wall", {"lifeByUpgradeIndex"}))
        byRung(r, doc["wall"]["lifeByUpgradeIndex"], "wall.lifeByUpgradeIndex", kWallLife, t.wallLife);
    if (r.object(doc["arrows"], "arrows", {"damageByUpgradeIndex"}))
        byRung(r, doc["arrows"]["damageByUpgradeIndex"], "arrows.damageByUpgradeIndex", kArrowDamage,
               t.arrowDamage);
    powerUps(r, doc["powerUps"], t);
    payouts(r, doc["payouts"], t);
    prices(r, doc["prices"], t);
    stars(r, doc["stars"], t);
    assist(r, doc["assist"], t);
    // The section functions return nothing, so this is where their faults take effect; without it
    // a partly filled Tuning would go out as a good one.
    if (r.failed()) return std::nullopt;
    return t;
}

std::optional<Tuning> TuningReader::read(const std::string& path, std::string& error) {
    auto& files = engine::FileUtils::getInstance();
    // Asked separately so that a wrong path and an unreadable or oversized file give different
    // errors.
    if (files.fullPathForFilename(path).empty()) {
        error = "cannot find " + path + " (or it is not a file)";
        return std::nullopt;
    }
    auto text = files.getContents(path, kMaxBytes);
    if (!text) {
        error =
            "cannot read " + path + " (unreadable, or larger than " + std::to_string(kMaxBytes) + " bytes)";
        return std::nullopt;
    }
    // Errors from here do not name the file; the caller adds the path, as Tuning::current() does
    // in its log line.
    return parse(*text, error);
}
