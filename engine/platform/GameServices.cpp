/*
 * Keeps achievements in one database table, while the step totals that unlock them live only in
 * memory. Unlocking and incrementing both go through store(), whose single statement also reports
 * whether this call did the unlocking; the listener runs only on that answer. An achievement's
 * total has to be defined before the increments that should unlock it, since with a total of 0
 * steps are counted but never unlock.
 */
#include "engine/platform/GameServices.h"

#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"

namespace engine {
namespace {
GameServices* gInstance = nullptr;
constexpr const char* kColumns =
    "(id TEXT PRIMARY KEY NOT NULL, steps INTEGER NOT NULL, unlocked INTEGER NOT NULL)";
}  // namespace

GameServices* GameServices::getInstance() {
    return gInstance ? gInstance : &LocalGameServices::getInstance();
}

void GameServices::setInstance(GameServices* services) {
    gInstance = services;
}

LocalGameServices& LocalGameServices::getInstance() {
    // Allocated and never deleted, so it stays usable while other statics are destroyed at exit.
    static LocalGameServices* instance = new LocalGameServices(Database::getInstance());
    return *instance;
}

LocalGameServices::LocalGameServices(Database& db) : db_(db) {
    db_.ensureTable(kTableName, kColumns);
}

void LocalGameServices::defineAchievement(std::string_view id, int totalSteps) {
    const int total = std::max(totalSteps, 0);
    if (auto it = totals_.find(id); it != totals_.end())
        it->second = total;
    else
        totals_.emplace(std::string(id), total);
}

bool LocalGameServices::isDefined(std::string_view id) const {
    return totals_.find(id) != totals_.end();
}

int LocalGameServices::totalSteps(std::string_view id) const {
    auto it = totals_.find(id);
    return it == totals_.end() ? 0 : it->second;
}

LocalGameServices::Progress LocalGameServices::progress(std::string_view id) {
    Progress p;
    Statement s(db_, "SELECT steps, unlocked FROM achievements WHERE id = ?1");
    s.bindText(1, id);
    if (!s.step()) return p;
    const long long steps = s.columnInt64(0);
    // A stored count that no game could have written is read as the nearest one it could.
    if (steps < 0 || steps > INT_MAX)
        log("game services: achievement %.*s has %lld steps stored; read as %d", static_cast<int>(id.size()),
            id.data(), steps, steps < 0 ? 0 : INT_MAX);
    // Clamped before the cast, because a value outside int would not survive the narrowing.
    p.steps = static_cast<int>(std::clamp<long long>(steps, 0, INT_MAX));
    p.unlocked = s.columnInt(1) != 0;
    return p;
}

bool LocalGameServices::store(std::string_view id, long long addSteps, bool unlock) {
    // With no total defined, the count is capped at INT_MAX instead, so the stored number still
    // fits the int in Progress.
    const long long total = totalSteps(id);
    const long long most = total > 0 ? total : INT_MAX;
    // A fresh row takes the steps as they come; a row that is there adds them, unless it is already
    // unlocked, in which case nothing changes and no row comes back. What comes back tells whether
    // this call unlocked it. One statement: a kill steps four achievements.
    const long long firstSteps = unlock && total > 0 ? total : std::min(addSteps, most);
    const bool firstUnlocked = unlock || (total > 0 && addSteps >= total);
    // In the update, `steps` on the right is the old value. With total 10 and 8 stored, adding 3
    // stores MIN(11, 10) = 10 and unlocks, as 8 + 3 >= 10. A further call fails the WHERE, so
    // step() yields no row and the result is false.
    Statement s(db_,
                "INSERT INTO achievements (id, steps, unlocked) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (id) DO UPDATE SET "
                "steps = CASE WHEN ?6 AND ?5 > 0 THEN ?5 ELSE MIN(steps + ?4, ?7) END, "
                "unlocked = ?6 OR (?5 > 0 AND steps + ?4 >= ?5) "
                "WHERE unlocked = 0 RETURNING unlocked");
    s.bindText(1, id);
    s.bindInt64(2, firstSteps);
    s.bindInt(3, firstUnlocked ? 1 : 0);
    s.bindInt64(4, addSteps);
    s.bindInt64(5, total);
    s.bindInt(6, unlock ? 1 : 0);
    s.bindInt64(7, most);
    return s.step() && s.columnInt(0) != 0;
}

void LocalGameServices::unlockAchievement(std::string_view id) {
    // The statement is local to store() and already gone here, so the listener can use the
    // database. It gets the caller's view of the id and must copy it to keep it.
    if (store(id, 0, true) && onUnlock_) onUnlock_(id);
}

void LocalGameServices::incrementAchievement(std::string_view id, unsigned steps) {
    // Without this, adding nothing would still insert a row for an untouched achievement.
    if (steps == 0) return;
    if (store(id, steps, false) && onUnlock_) onUnlock_(id);
}

void LocalGameServices::showAchievements() {
    if (view_)
        view_();
    else
        log("game services: no view of the achievements on this platform");
}

}  // namespace engine
