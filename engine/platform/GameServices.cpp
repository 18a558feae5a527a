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
    p.unlocked = s.columnInt(1) != 0;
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
    // Once unlocked, nothing more changes.
    if (e.saved.unlocked) return false;
    Progress next = e.saved;
    const long long total = e.total;
    if (unlock) {
        next.unlocked = true;
        if (total > 0) next.steps = e.total;
    } else {
        const long long most = total > 0 ? total : INT_MAX;
        next.steps = static_cast<int>(std::min(next.steps + addSteps, most));
        next.unlocked = total > 0 && next.steps >= total;
    }
    Statement s(db_,
                "INSERT INTO achievements (id, steps, unlocked) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (id) DO UPDATE SET steps = excluded.steps, unlocked = excluded.unlocked");
    s.bindText(1, id);
    s.bindInt(2, next.steps);
    s.bindInt(3, next.unlocked ? 1 : 0);
    if (!s.run()) {
        e.known = false;
        return false;
    }
    e.saved = next;
    // Taken after the write: a write carried over into the copy in memory left it holding `next` too.
    e.generation = db_.generation();
    return next.unlocked;
}

void LocalGameServices::unlockAchievement(std::string_view id) {
    if (store(id, 0, true) && onUnlock_) onUnlock_(id);
}

void LocalGameServices::incrementAchievement(std::string_view id, unsigned steps) {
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
