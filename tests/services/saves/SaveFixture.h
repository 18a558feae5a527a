#pragma once

// The save as the game holds it, for the tests of what it keeps through faults and damage: the
// three owners of tables over one connection, declared before it opens as at launch, and small
// helpers that reach the file from outside.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/Transaction.h"
#include "services/levels/Level.h"
#include "services/levels/LevelService.h"
#include "services/levels/World.h"
#include "services/store/StoreService.h"
#include "services/store/TestCatalogue.h"
#include "support/Files.h"

namespace savetest {

using engine::Database;
using engine::SettingsStore;
using engine::test::garbage;

// The game's three owners of tables over one connection, declared before it opens as at launch.
struct Save {
    Database db;
    SettingsStore settings{db};
    store::StoreService store{db};
    levels::LevelService levels{db};
    std::vector<std::string> notices;

    explicit Save(const std::string& path) {
        db.setNoticeHandler([this](const std::string& n) { notices.push_back(n); });
        db.open(path);
        store.initialize();
        store.initialize(TestCatalogue::create());
        levels::World* root = levels::World::create("main");
        levels::World* kingdom = levels::World::create("k1");
        kingdom->addGeneratedLevels(2);
        root->addInnerWorld(kingdom);
        levels.initialize(root);
        // As a frame's end would: the services now hold the catalogue and the tree alone.
        engine::AutoreleasePool::getInstance().clear();
    }
    int coins() { return store.getItemBalance("coins"); }
    int arrow() { return settings.getIntegerForKey("arrow", 10); }
    bool firstLevelDone() { return levels.isCompleted("k1_level1"); }
    // One game event: a victory's worth of writes in one transaction.
    void win(int coinsWon) {
        engine::Transaction t(db);
        store.giveItem("coins", coinsWon);
        settings.setIntegerForKey("total_number_of_kills",
                                  settings.getIntegerForKey("total_number_of_kills") + 1);
        levels.setCompleted("k1_level2", true);
        t.commit();
    }
};

// What every case starts from: 500 coins, the arrow at 30, the first level won; closed cleanly.
inline void writeGoodSave(const std::string& path) {
    Save s(path);
    s.store.giveItem("coins", 500);
    s.settings.setIntegerForKey("arrow", 30);
    s.levels.setCompleted("k1_level1", true);
}

inline void rawExec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

inline std::string pragma(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

}  // namespace savetest
