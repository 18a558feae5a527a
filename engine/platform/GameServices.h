#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Database;

// The game-services package (Google Play Games on the phone): achievements and the package's own
// list of them. The game calls only this interface.
class GameServices {
public:
    virtual ~GameServices() = default;
    // Unlocks at once; an achievement counted in steps is then complete.
    virtual void unlockAchievement(std::string_view id) = 0;
    virtual void incrementAchievement(std::string_view id, unsigned steps) = 0;
    // Shows the list of achievements with their progress.
    virtual void showAchievements() = 0;

    // The package installed for the process (the game installs its own); one that keeps and shows
    // nothing while none is.
    static GameServices* getInstance();
    static void setInstance(GameServices* services);
};

// The desktop has no game-services account, so achievements are kept in the save, in a table of
// their own, and the list is whatever view the game installs. How many steps unlock an achievement
// is the account's knowledge on the phone; here the game defines it.
//
// Steps are added in the save itself (steps = steps + n, up to the total), one write each, so steps
// another writer made in between are never written over. That an achievement is complete is kept
// in memory while the database stays as this game left it (Database::generation()), so an
// achievement already complete costs a kill nothing.
class LocalGameServices : public GameServices {
public:
    struct Progress {
        int steps = 0;
        bool unlocked = false;
    };

    // Kept in `db`; declares its table there.
    explicit LocalGameServices(Database& db);
    LocalGameServices(const LocalGameServices&) = delete;
    LocalGameServices& operator=(const LocalGameServices&) = delete;

    // An achievement that `totalSteps` steps unlock; 0 (as for one never defined): only an unlock does.
    void defineAchievement(std::string_view id, int totalSteps);
    bool isDefined(std::string_view id) const;
    int totalSteps(std::string_view id) const;
    // As stored (read from the save); an achievement never touched has no steps and is locked.
    Progress progress(std::string_view id);

    void unlockAchievement(std::string_view id) override;
    void incrementAchievement(std::string_view id, unsigned steps) override;
    void showAchievements() override;

    // Told once per achievement, after the unlock is stored.
    using UnlockListener = std::function<void(std::string_view id)>;
    void setUnlockListener(UnlockListener listener) { onUnlock_ = std::move(listener); }
    // What showAchievements() opens; without one it only logs.
    void setView(std::function<void()> view) { view_ = std::move(view); }

    static constexpr const char* kTableName = "achievements";

private:
    struct Entry {
        int total = 0;
        bool defined = false;
        // What the save holds, as read or written while the database's generation was `generation`.
        bool known = false;
        std::uint64_t generation = 0;
        Progress saved;
    };

    // False when the save cannot answer; `found` false when it has no row for the id.
    bool read(std::string_view id, Progress& p, bool& found);
    // Adds the steps (or unlocks) from the progress known, in one write; true when that unlocked the
    // achievement.
    bool store(std::string_view id, long long addSteps, bool unlock);

    Database& db_;
    std::map<std::string, Entry, std::less<>> entries_;
    UnlockListener onUnlock_;
    std::function<void()> view_;
};

}  // namespace engine
