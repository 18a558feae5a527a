/*
 * Asks another process, over a line channel, which upgrade to buy after a loss. It writes the
 * level, purses, upgrade levels and next prices as one JSON question, waits for one bounded
 * answer, and accepts a name only if it is among the affordable things. Whatever goes wrong ends
 * in buying nothing, with a log line that tells the cases apart.
 */
#include "selfplay/PurchaseAdvisor.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/Tuning.h"
#include "core/Game.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "engine/base/BoundedJson.h"
#include "engine/base/Log.h"
#include "progression/LevelManager.h"

namespace {
// Whether the thing plays a part in a battle of this level code: a power-up only once its slot has
// opened (the slots in the HUD's order, as the tuning lists them).
bool actsAt(const UpgradeLadder::Thing& thing, int levelCode) {
    constexpr const char* kSlots[Tuning::kPowerUpSlots] = {"ice", "idol", "fireball", "lightning"};
    // Things that are not power-ups match no slot and fall through to true. The comparison is
    // strict: a slot with opensAboveLevelCode 14 is still shut at code 14 and open at 15.
    for (int i = 0; i < Tuning::kPowerUpSlots; ++i)
        if (std::string_view(thing.name) == kSlots[i])
            return levelCode >
                   Tuning::current().powerUps.slots[static_cast<std::size_t>(i)].opensAboveLevelCode;
    return true;
}
}  // namespace

std::optional<UpgradeLadder::ThingId> PurchaseAdvisor::ask(
    Game& game, const std::vector<UpgradeLadder::ThingId>& next,
    const std::vector<UpgradeLadder::ThingId>& affordable) {
    LevelManager& levels = game.levels();
    levels.getPresentLevel();
    // The JSON is put together by hand without escaping, so thing names and currencies must not
    // contain quotes or backslashes.
    std::string q = "{\"ask\":\"buy\",\"world\":" + std::to_string(levels.getPresentWorldID()) +
                    ",\"level\":" + std::to_string(levels.getPresentLevelID()) +
                    ",\"coins\":" + std::to_string(game.store().getItem(currency::kCoins)) +
                    ",\"gold\":" + std::to_string(game.store().getItem(currency::kGold)) + ",\"upgrades\":{";
    bool first = true;
    for (const UpgradeLadder::Thing& t : UpgradeLadder::kThings) {
        if (!t.inBattle) continue;
        q += std::string(first ? "" : ",") + "\"" + t.name +
             "\":" + std::to_string(game.upgrades().getUpgradeIndex(t.key));
        first = false;
    }
    q += "},\"next\":[";
    // World 1, level 4 gives 14, the form the tuning's slot thresholds are compared with.
    const int code = levels.getPresentWorldID() * 10 + levels.getPresentLevelID();
    first = true;
    for (UpgradeLadder::ThingId id : next) {
        const UpgradeLadder::Thing& t = UpgradeLadder::thing(id);
        const std::optional<int> price = game.ladder().priceAt(id, game.upgrades().getUpgradeIndex(t.key));
        // A thing without a price is skipped before first is cleared, so the commas stay right.
        if (!price) continue;
        q += std::string(first ? "" : ",") + "{\"thing\":\"" + t.name +
             "\",\"price\":" + std::to_string(*price) + ",\"in\":\"" + t.currency +
             "\",\"acts\":" + (actsAt(t, code) ? "true" : "false") + "}";
        first = false;
    }
    q += "]}";
    if (!channel_.send(q)) {
        engine::log("PurchaseAdvisor: nobody to ask what to buy; buying nothing");
        return std::nullopt;
    }
    const std::optional<std::string> answer = channel_.receive(kMaxAnswerBytes);
    rapidjson::Document d;
    // The order matters: each test relies on the one before it, and d["buy"] is read only once the
    // member is known to exist.
    if (!answer || !engine::bounded_json::parse(d, *answer, kMaxAnswerBytes, 2) || !d.IsObject() ||
        !engine::bounded_json::member(d, "buy") || !d["buy"].IsString()) {
        engine::log("PurchaseAdvisor: no answer to what to buy (%s); buying nothing",
                    answer ? answer->c_str() : "the other end closed");
        return std::nullopt;
    }
    const std::string name = d["buy"].GetString();
    // An empty name is a proper answer meaning buy nothing, so it is not logged.
    if (name.empty()) return std::nullopt;
    // Only affordable is searched, so a thing listed in next that the purse cannot pay is refused.
    for (UpgradeLadder::ThingId id : affordable)
        if (name == UpgradeLadder::thing(id).name) return id;
    engine::log("PurchaseAdvisor: told to buy \"%s\", which is not among what the purse pays; buying nothing",
                name.c_str());
    return std::nullopt;
}
