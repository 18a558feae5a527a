#include "selfplay/PurchaseAdvisor.h"

#include <algorithm>
#include <string>

#include "core/Game.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "engine/base/BoundedJson.h"
#include "engine/base/Log.h"
#include "progression/LevelManager.h"

std::optional<UpgradeLadder::ThingId> PurchaseAdvisor::ask(
    Game& game, const std::vector<UpgradeLadder::ThingId>& affordable) {
    LevelManager& levels = game.levels();
    levels.getPresentLevel();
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
    q += "},\"affordable\":[";
    for (std::size_t i = 0; i < affordable.size(); ++i)
        q += std::string(i ? "," : "") + "\"" + UpgradeLadder::thing(affordable[i]).name + "\"";
    q += "]}";
    if (!channel_.send(q)) {
        engine::log("PurchaseAdvisor: nobody to ask what to buy; buying nothing");
        return std::nullopt;
    }
    const std::optional<std::string> answer = channel_.receive(kMaxAnswerBytes);
    rapidjson::Document d;
    if (!answer || !engine::bounded_json::parse(d, *answer, kMaxAnswerBytes, 2) || !d.IsObject() ||
        !engine::bounded_json::member(d, "buy") || !d["buy"].IsString()) {
        engine::log("PurchaseAdvisor: no answer to what to buy (%s); buying nothing",
                    answer ? answer->c_str() : "the other end closed");
        return std::nullopt;
    }
    const std::string name = d["buy"].GetString();
    if (name.empty()) return std::nullopt;
    for (UpgradeLadder::ThingId id : affordable)
        if (name == UpgradeLadder::thing(id).name) return id;
    engine::log("PurchaseAdvisor: told to buy \"%s\", which is not among what the purse pays; buying nothing",
                name.c_str());
    return std::nullopt;
}
