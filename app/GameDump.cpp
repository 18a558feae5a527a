/*
 * Writes a game's progress as one JSON object, streamed through a rapidjson writer, so the order
 * of the calls is the order of the text and each StartObject needs its EndObject. The present
 * level is recomputed before anything is read, because the world and level written first come from
 * that result. Balances, decisions and counts are then read from the store.
 */
#include "app/GameDump.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "core/Game.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "economy/UpgradeLadder.h"
#include "online/UserProfile.h"
#include "progression/LevelManager.h"

namespace {
constexpr const char* kCountKeys[] = {StoreEngine::kTotalKills};
constexpr int kLastWorld = 5;
}  // namespace

std::string gameDumpJson(Game& game) {
    auto* levels = &game.levels();
    levels->getPresentLevel();  // recomputes the present world and level from completion
    auto* store = &game.store();
    auto* entities = &game.upgrades();

    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("world");
    w.Int(levels->getPresentWorldID());
    w.Key("level");
    w.Int(levels->getPresentLevelID());
    w.Key("coins");
    w.Int(store->getItem(currency::kCoins));
    w.Key("gold");
    w.Int(store->getItem(currency::kGold));
    w.Key("upgrades");
    w.StartObject();
    for (const UpgradeLadder::Thing& thing : UpgradeLadder::kThings) {
        // Named by the ladder's key, the one upgrades are looked up by, not by the name that
        // --upgrades takes.
        w.Key(thing.key);
        w.Int(entities->getUpgradeIndex(thing.key));
    }
    w.EndObject();
    w.Key("decisions");
    w.StartObject();
    w.Key(StoreEngine::kNotNewUser);
    w.Bool(store->getDecision(StoreEngine::kNotNewUser));
    for (int world = 1; world <= kLastWorld; ++world) {
        // Held in a string of its own, as the key's text must live through both the write and the
        // lookup.
        const std::string key = StoreEngine::worldCompletedShown(world);
        w.Key(key.c_str());
        w.Bool(store->getDecision(key));
    }
    w.EndObject();
    w.Key("counts");
    w.StartObject();
    for (const char* key : kCountKeys) {
        w.Key(key);
        w.Int(store->getCount(key));
    }
    w.EndObject();
    w.Key("profile");
    w.StartObject();
    const std::string id = game.profile().getID();
    const std::string userName = game.profile().getUserName();
    // Strings go in with their length, and the writer escapes quotes and control characters in
    // them.
    w.Key("id");
    w.String(id.data(), static_cast<rapidjson::SizeType>(id.size()));
    w.Key("userName");
    w.String(userName.data(), static_cast<rapidjson::SizeType>(userName.size()));
    w.EndObject();
    w.EndObject();
    return buf.GetString();
}
