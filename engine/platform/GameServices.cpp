#include "engine/platform/GameServices.h"

#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"

namespace engine {
namespace {
// What answers while no package is installed: nothing is kept, and the list cannot be shown.
class NoGameServices : public GameServices {
public:
    void unlockAchievement(std::string_view) override {}
    void incrementAchievement(std::string_view, unsigned) override {}
    void showAchievements() override { log("game services: none installed; no achievements to show"); }
};
GameServices* gInstance = nullptr;
constexpr const char* kColumns =
    "(id TEXT PRIMARY KEY NOT NULL, steps INTEGER NOT NULL, unlocked INTEGER NOT NULL)";
}  // namespace

GameServices* GameServices::getInstance() {
    static NoGameServices none;
    return gInstance ? gInstance : &none;
}

void GameServices::setInstance(GameServices* services) {
    gInstance = services;
}

LocalGameServices::LocalGameServices(Database& db) : db_(db) {
    db_.ensureTable(kTableName, kColumns);
}

void LocalGameServices::defineAchievement(std::string_view id, int totalSteps) {
    auto it = entries_.find(id);
    if (it == entries_.end()) it = entries_.emplace(std::string(id), Entry{}).first;
    it->second.total = std::max(totalSteps, 0);
    it->second.defined = true;
}

bool LocalGameServices::isDefined(std::string_view id) const {
    auto it = entries_.find(id);
    return it != entries_.end() && it->second.defined;
}

int LocalGameServices::totalSteps(std::string_view id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? 0 : it->second.total;
}

bool LocalGameServices::read(std::string_view id, Progress& p, bool& found) {
    p = Progress{};
    Statement s(db_, "SELECT steps, unlocked FROM achievements WHERE id = ?1");
    s.bindText(1, id);
    found = s.step();
    if (!s.ok()) return false;
    if (!found) return true;
    const long long steps = s.columnInt64(0);
    // A stored count that no game could have written is read as the nearest one it could.
    if (steps < 0 || steps > INT_MAX)
        log("game services: achievement %.*s has %lld steps stored; read as %d", static_cast<int>(id.size()),
            id.data(), steps, steps < 0 ? 0 : INT_MAX);
    p.steps = static_cast<int>(std::clamp<long long>(steps, 0, INT_MAX));
    // As the upsert reads it (CAST(unlocked AS INTEGER) = 0): any number but 0 is unlocked.
    p.unlocked = s.columnInt64(1) != 0;
    return true;
}

LocalGameServices::Progress LocalGameServices::progress(std::string_view id) {
    Progress p;
    bool found = false;
    const bool answered = read(id, p, found);
    if (auto it = entries_.find(id); answered && it != entries_.end()) {
        it->second.saved = p;
        it->second.known = true;
        it->second.generation = db_.generation();
    }
    return p;
}

bool LocalGameServices::store(std::string_view id, long long addSteps, bool unlock) {
    auto it = entries_.find(id);
    if (it == entries_.end()) it = entries_.emplace(std::string(id), Entry{}).first;
    Entry& e = it->second;
    // The save is read only when what is known of it may be out of date.
    if (!e.known || e.generation != db_.generation()) {
        bool found = false;
        e.known = read(id, e.saved, found);
        if (!e.known) return false;
        e.generation = db_.generation();
    }
    // Once unlocked, nothing more changes: an achievement known complete costs a kill nothing.
    if (e.saved.unlocked) return false;
    const long long total = e.total;
    const long long most = total > 0 ? total : INT_MAX;
    // The steps are added in the save to what it holds now, not written from what this game knows:
    // steps written by anyone else in between are kept. A stored count no game could have written
    // counts as the nearest one it could (as read() reads it); a row already unlocked is left alone.
    Statement s(
        db_,
        "INSERT INTO achievements (id, steps, unlocked) "
        "VALUES (?1, CASE WHEN ?4 AND ?5 > 0 THEN ?5 ELSE min(?2, ?3) END, ?4 OR (?5 > 0 AND ?2 >= ?5)) "
        "ON CONFLICT (id) DO UPDATE SET "
        "steps = CASE WHEN ?4 AND ?5 > 0 THEN ?5 "
        "ELSE min(max(0, min(CAST(steps AS INTEGER), 2147483647)) + ?2, ?3) END, "
        "unlocked = ?4 OR (?5 > 0 AND max(0, min(CAST(steps AS INTEGER), 2147483647)) + ?2 >= ?5) "
        "WHERE CAST(unlocked AS INTEGER) = 0");
    s.bindText(1, id);
    s.bindInt64(2, unlock ? 0 : addSteps);
    s.bindInt64(3, most);
    s.bindInt(4, unlock ? 1 : 0);
    s.bindInt64(5, total);
    if (!s.run()) {
        e.known = false;
        return false;
    }
    // Taken after the write: a write carried over into the copy in memory left it holding it too.
    e.generation = db_.generation();
    if (db_.changes() == 0) {
        // The save had it unlocked already, by another writer (or by steps of another writer this
        // game's last step completed): it is told now, once.
        e.saved.unlocked = true;
        return true;
    }
    Progress& p = e.saved;
    p.steps = unlock && total > 0 ? e.total : static_cast<int>(std::min<long long>(p.steps + addSteps, most));
    p.unlocked = unlock || (total > 0 && p.steps >= total);
    return p.unlocked;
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
