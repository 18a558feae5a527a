// libFuzzer target for the values read back from the save: the input fills the rows of the
// settings, the balances and the level completion with values of any type, and the game reads them
// through its own readers. A balance must read within 0..INT_MAX, an upgrade index on its ladder,
// a completion flag as a flag, whatever the file holds.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Game.h"
#include "economy/GameManager.h"
#include "economy/KobarAssets.h"
#include "economy/UpgradeLadder.h"
#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "progression/KobarLevelAssets.h"
#include "services/levels/LevelService.h"
#include "services/store/StoreService.h"

namespace {

// Binds one value to parameter `index`, its SQLite type picked by the input: 0 integer, 1 double,
// 2 text, 3 blob, 4 null. Once the input runs out the provider returns the lowest value of a
// range, so the remaining rows get the smallest 64-bit integer.
void bindAny(FuzzedDataProvider& in, sqlite3_stmt* s, int index) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: sqlite3_bind_int64(s, index, in.ConsumeIntegral<std::int64_t>()); break;
        case 1: sqlite3_bind_double(s, index, in.ConsumeFloatingPoint<double>()); break;
        case 2: {
            std::string t = in.ConsumeRandomLengthString(32);
            // The string dies at the end of this case, before the statement is stepped, so SQLite
            // has to take its own copy. The explicit length keeps embedded NUL bytes.
            sqlite3_bind_text(s, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case 3: {
            std::string b = in.ConsumeRandomLengthString(16);
            sqlite3_bind_blob(s, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: sqlite3_bind_null(s, index);
    }
}

// Writes one row: the key is parameter 1, and the value is parameter 3 when a kind sits between
// them, else 2. So `withKind` must match the placeholders in `sql`. Results are ignored: a row the
// table refuses is simply not written.
void put(FuzzedDataProvider& in, const char* sql, const std::string& key, bool withKind) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(engine::Database::getInstance().handle(), sql, -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (withKind) sqlite3_bind_int(s, 2, in.ConsumeIntegralInRange<int>(-1, 4));
    bindAny(in, s, withKind ? 3 : 2);
    sqlite3_step(s);
    sqlite3_finalize(s);
}

// The game's owners of the save, over the process's connection.
Game* gGame = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    gGame = new Game(engine::Database::getInstance());
    engine::Database::getInstance().open(":memory:");
    gGame->storeService().initialize();
    gGame->storeService().initialize(KobarAssets::create(gGame->ladder()));
    gGame->levelService().initialize(KobarLevelAssets::createInitialWorld());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    for (const UpgradeLadder::Thing& thing : UpgradeLadder::kThings)
        put(in, "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)", thing.key, true);
    put(in, "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)", "present_weapon", true);
    for (const char* item : {"coins", "gold", "Arrow_2"})
        put(in, "INSERT OR REPLACE INTO store_balances (item_id, balance) VALUES (?1, ?2)", item, false);
    put(in, "INSERT OR REPLACE INTO level_completion (world_id, completed) VALUES (?1, ?2)",
        "worldA_ID_level1", false);

    auto& settings = gGame->settings();
    auto* entities = &gGame->upgrades();
    for (const UpgradeLadder::Thing& thing : UpgradeLadder::kThings) {
        const char* key = thing.key;
        if (UpgradeLadder::levelAt(entities->getUpgradeIndex(key)) == 0) __builtin_trap();
        settings.getBoolForKey(key);
        settings.getFloatForKey(key);
        settings.getStringForKey(key);
    }
    entities->getPresentWeapon();
    auto& store = gGame->storeService();
    for (const char* item : {"coins", "gold", "Arrow_2"}) {
        const int balance = store.getItemBalance(item);
        if (balance < 0) __builtin_trap();
    }
    // A change starts from the sound value and stays sound.
    store.giveItem("coins", 1);
    store.takeItem("gold", 1);
    if (store.getItemBalance("coins") < 0 || store.getItemBalance("gold") < 0) __builtin_trap();
    gGame->levelService().isCompleted("worldA_ID_level1");
    return 0;
}
