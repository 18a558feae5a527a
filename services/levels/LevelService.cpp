/*
 * Ties a tree of worlds to the database table that remembers which of them are completed.
 * initialize() walks the tree, points each world's service_ here and indexes it by id; the
 * completion calls work on ids alone and need no tree. The index holds bare pointers, which root_
 * keeps valid by owning the tree.
 */
#include "services/levels/LevelService.h"

#include <sqlite3.h>

#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"

namespace levels {
namespace {
constexpr const char* kColumns = "(world_id TEXT PRIMARY KEY NOT NULL, completed INTEGER NOT NULL)";
}

LevelService::LevelService(engine::Database& db) : db_(db) {
    db_.ensureTable(kTableName, kColumns);
}

LevelService::~LevelService() {
    if (root_) detach(root_.get());
}

void LevelService::initialize(World* root) {
    // The old tree is released and the index emptied before the new root is taken, as replacing
    // root_ may destroy the worlds both refer to.
    if (root_) detach(root_.get());
    byId_.clear();
    root_ = root;
    if (!root) {
        engine::log("levels: initialised without a campaign");
        return;
    }
    attach(root);
}

void LevelService::attach(World* world) {
    // Besides reporting a world added twice, this ends the recursion should the tree loop back on
    // itself.
    if (world->service_ == this) {
        engine::log("levels: world %s is already in the campaign", world->getId().c_str());
        return;
    }
    world->service_ = this;
    // Completion is stored by id, so two worlds of one id would share it; the first keeps the id.
    if (!byId_.emplace(world->getId(), world).second)
        engine::log("levels: world id %s is used twice; the two share their completion",
                    world->getId().c_str());
    for (int i = 0; i < world->innerWorldCount(); ++i) attach(world->innerWorldAt(i));
}

void LevelService::detach(World* world) {
    world->service_ = nullptr;
    for (int i = 0; i < world->innerWorldCount(); ++i) {
        World* inner = world->innerWorldAt(i);
        // service_ was cleared before descending, so a world reached by two paths is visited once.
        if (inner->service_ == this) detach(inner);
    }
}

World* LevelService::worldById(const std::string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

bool LevelService::isCompleted(const std::string& worldId) {
    engine::Statement s(db_, "SELECT completed FROM level_completion WHERE world_id = ?1");
    s.bindText(1, worldId);
    if (!s.step()) return false;
    // The flag is 0 or 1; anything else in the file reads as the nearer of the two.
    const int type = s.columnType(0);
    // Text and blobs count as 0, so not completed; a stored 0.7 or 7 reads as completed, 0.3 or -3
    // as not.
    const double value = type == SQLITE_INTEGER || type == SQLITE_FLOAT ? s.columnDouble(0) : 0.0;
    if ((type != SQLITE_INTEGER && type != SQLITE_FLOAT) || (value != 0 && value != 1)) {
        const bool nearer = value >= 0.5;
        engine::log("levels: completion of %s reads \"%s\"; taking it as %s", worldId.c_str(),
                    s.columnText(0).c_str(), nearer ? "completed" : "not completed");
        return nearer;
    }
    return value == 1;
}

void LevelService::setCompleted(const std::string& worldId, bool completed) {
    // False is stored as a 0 row, which isCompleted() reads the same as no row.
    engine::Statement s(db_,
                        "INSERT INTO level_completion (world_id, completed) VALUES (?1, ?2) "
                        "ON CONFLICT (world_id) DO UPDATE SET completed = excluded.completed");
    s.bindText(1, worldId);
    s.bindInt(2, completed ? 1 : 0);
    s.run();
}

}  // namespace levels
