/*
 * Feeds the game's state into one StateHasher and returns the digest as hex. The director's frame
 * count and scene names go in first, then the battle and the HUD, each behind a flag saying
 * whether it exists, and last the rows of three saved tables. The order and type of the values are
 * part of the result, so adding, dropping or moving an `add` changes the hash even when the game
 * behaves the same.
 */
#include "app/StateHash.h"

#include "battle/DefenderMain.h"
#include "battle/Enemy.h"
#include "battle/Projectile.h"
#include "battle/Wall.h"
#include "common/Util.h"
#include "core/Game.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/Statement.h"
#include "engine/testing/NodeDump.h"
#include "engine/testing/StateHasher.h"
#include "hud/GameHUD.h"
#include "services/levels/LevelService.h"
#include "services/store/StoreService.h"

using engine::StateHasher;

namespace {

// Where a node stands and how it shows; the rest of its tree is the engine's business.
void addNode(StateHasher& h, const engine::Node& n) {
    h.add(n.getPositionX());
    h.add(n.getPositionY());
    h.add(n.getRotation());
    h.add(n.isVisible());
    h.add(static_cast<int>(n.getOpacity()));
}

void addEnemy(StateHasher& h, const Enemy* e) {
    // The flag goes in before the null check, so a missing enemy still leaves its mark: a single
    // false, where a present one gives true and then its fields.
    h.add(e != nullptr);
    if (!e) return;
    h.add(e->getType());
    h.add(e->getState());
    addNode(h, *e);
    h.add(e->getLifeMeter());
    h.add(e->getStrikeCounter());
    h.add(e->getSpeed());
    h.add(e->getDamage());
}

void addBattle(StateHasher& h, const DefenderMain& b) {
    h.add(b.getLevelIndex());
    h.add(b.getWaveSlot());
    h.add(b.getMaxActiveEnemies());
    h.add(b.getWeightRemaining());
    h.add(b.getSpawnedWeight());
    h.add(b.getActiveEnemies());
    h.add(b.getKills());
    h.add(b.isBossOut());
    h.add(b.isBossCalled());
    h.add(b.isArmed());
    h.add(b.isPaused());
    h.add(b.isGameOver());
    h.add(b.getFramesSinceShot());

    const Wall* wall = b.getWall();
    h.add(wall != nullptr);
    if (wall) {
        h.add(wall->getLifeMeter());
        h.add(wall->getFullLife());
        h.add(static_cast<int>(wall->getState()));
    }

    // The length goes in ahead of the elements, so the end of this list cannot be confused with
    // the values that follow it. Enemies are hashed in list order: the same ones in other
    // positions give another hash.
    h.add(static_cast<std::uint64_t>(b.getEnemies().size()));
    for (const Enemy* e : b.getEnemies()) addEnemy(h, e);
    addEnemy(h, b.getBigGuy());
    // At most levels the big guy is also the boss once it is called.
    h.add(b.getBoss() == b.getBigGuy());
    // Equal pointers, both null included, are covered by the flag above, which keeps one enemy
    // from being hashed twice. If they differ, the boss is hashed in full, or as a single false
    // when it is null.
    if (b.getBoss() != b.getBigGuy()) addEnemy(h, b.getBoss());

    h.add(static_cast<std::uint64_t>(b.getProjectiles().size()));
    for (const Projectile* p : b.getProjectiles()) {
        h.add(static_cast<int>(p->getState()));
        h.add(p->getLifeSucker());
        addNode(h, *p);
    }
}

void addHud(StateHasher& h, const GameHUD& hud) {
    h.add(hud.getLevelCode());
    h.add(hud.getTutorialStep());
    h.add(hud.isPaused());
    h.add(hud.isDragging());
    h.add(static_cast<int>(hud.getSelectedPowerUp()));
    h.add(hud.getShownCoins());
    h.add(hud.getShownGold());
    // The number of slots is a constant, so unlike the enemy and projectile lists this one needs
    // no length in front.
    for (int slot = 0; slot < GameHUD::kSlotCount; ++slot) {
        h.add(hud.getRechargeCounter(slot));
        h.add(hud.isCharged(slot));
    }
    const engine::Node* dialog = hud.getEndDialog();
    // Only the dialog's name counts. No dialog hashes as an empty string, the same as a dialog
    // whose name is empty.
    h.add(dialog ? dialog->getName() : std::string{});
}

// Every row of one of our tables, in key order. The query selects typeof(c), c for each of its
// `columns` columns, so each value goes in as the type SQLite holds it in.
void addTable(StateHasher& h, engine::Database& save, const char* sql, int columns) {
    // The query text marks which table the rows belong to, so rewording a query changes the hash
    // even over identical data.
    h.add(sql);
    engine::Statement s(save, sql);
    std::uint64_t rows = 0;
    for (; s.step(); ++rows) {
        // Result columns come in pairs, type then value: with `columns` at 3, c takes 0, 2 and 4
        // and the values are read from 1, 3 and 5.
        for (int c = 0; c < 2 * columns; c += 2) {
            const std::string type = s.columnText(c);
            // With the type name in front, an integer 1 and a text "1" hash differently, and a
            // null needs no value after it.
            h.add(type);
            if (type == "integer")
                h.add(s.columnInt64(c + 1));
            else if (type == "real")
                h.add(s.columnDouble(c + 1));
            else if (type != "null")
                h.add(s.columnText(c + 1));
        }
    }
    // The count is known only after the last step, so it closes the table; an empty table still
    // adds its query and a 0.
    h.add(rows);
}

}  // namespace

GameStateHash gameStateHash(Game& game) {
    StateHasher h;
    auto* director = engine::Director::getInstance();
    h.add(director->getTotalFrames());
    h.add(static_cast<std::uint64_t>(director->getSceneStack().size()));
    for (const engine::Scene* s : director->getSceneStack()) h.add(engine::sceneName(*s));

    GameStateHash out;
    // The cast gives null both when there is no game layer and when the layer is of another class,
    // and either case counts as no battle.
    const auto* battle = dynamic_cast<const DefenderMain*>(Util::gameLayer());
    out.battle = battle != nullptr;
    h.add(out.battle);
    if (battle) addBattle(h, *battle);
    const auto* hud = dynamic_cast<const GameHUD*>(Util::hudLayer());
    h.add(hud != nullptr);
    if (hud) addHud(h, *hud);

    // The queries name the tables; a rename has to reach them.
    static_assert(std::string_view(engine::SettingsStore::kTableName) == "settings");
    static_assert(std::string_view(store::StoreService::kTableName) == "store_balances");
    static_assert(std::string_view(levels::LevelService::kTableName) == "level_completion");
    // The last argument counts typeof/value pairs, not result columns, and has to change along
    // with the query.
    addTable(h, game.save(),
             "SELECT typeof(key), key, typeof(kind), kind, typeof(value), value FROM settings ORDER BY key",
             3);
    addTable(h, game.save(),
             "SELECT typeof(item_id), item_id, typeof(balance), balance FROM store_balances ORDER BY item_id",
             2);
    addTable(h, game.save(),
             "SELECT typeof(world_id), world_id, typeof(completed), completed FROM level_completion "
             "ORDER BY world_id",
             2);
    out.hex = h.hex();
    return out;
}
