#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <string>

// One line of JSON per finished battle, appended to a file, for tools that watch the game play
// itself (the balance report); and the rules that end such a run: after so many battles, once the
// last level is won, or when a player has lost one level as often as it will bear.
class BattleJournal {
public:
    static constexpr int kEnemyTypes = 20;
    struct Entry {
        int world = 0, level = 0;
        bool won = false;
        int frames = 0;         // the fight's own frames, pauses left out
        float wallPercent = 0;  // the wall's life left, 0..100
        // How far the fight got, 0..100: the share of the level's enemy weight killed by arrows; where
        // a boss ends the level, that weight is one half and the boss's lost life the other.
        float progress = 0;
        int coinsBefore = 0, coinsAfter = 0;
        int goldBefore = 0, goldAfter = 0;
        int powerUps = 0;  // power-ups picked from the slots
        int shots = 0;     // arrows fired
        // The upgrade index of each thing the battle was fought with, by its name ("arrow", "idol"):
        // the ladder's things that the battle reads, in its order. Names are not copied.
        struct Upgrade {
            const char* name = nullptr;
            int index = 0;
        };
        static constexpr int kMaxUpgrades = 8;
        std::array<Upgrade, kMaxUpgrades> upgrades{};
        int upgradeCount = 0;
        void addUpgrade(const char* name, int index) {
            if (upgradeCount < kMaxUpgrades)
                upgrades[static_cast<std::size_t>(upgradeCount++)] = {name, index};
        }
        long long at = 0;  // frames since the game started, at the battle's end: the play's clock
        int wave = 0;      // the wave under way at the end, counted from 1
        bool bossOut = false;
        // The wall's life each enemy type's strikes took, type 1 at [0]; only those that struck are written.
        std::array<float, kEnemyTypes> wallTakenBy{};
    };

    BattleJournal() = default;
    ~BattleJournal() { close(); }
    BattleJournal(const BattleJournal&) = delete;
    BattleJournal& operator=(const BattleJournal&) = delete;

    // Appends to the file from now on; false (and a log line) when it cannot be opened.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // 0 for no limit.
    void setBattleLimit(int battles) { battleLimit_ = battles; }
    void setPatience(int tries) { patience_ = tries; }
    // The level whose victory ends the run; 0, 0 for none.
    void setLastLevel(int world, int level) {
        lastWorld_ = world;
        lastLevel_ = level;
    }

    void record(const Entry& e);
    static std::string toJson(const Entry& e);

    int battles() const { return battles_; }
    // Whether the last battle recorded was lost (false before the first).
    bool lastBattleLost() const { return battles_ > 0 && !last_.won; }
    // The last battle recorded; null before the first.
    const Entry* lastBattle() const { return battles_ > 0 ? &last_ : nullptr; }
    // The last victory recorded at a level; null when none was.
    const Entry* lastVictoryAt(int world, int level) const {
        auto it = lastVictories_.find(world * 10 + level);
        return it == lastVictories_.end() ? nullptr : &it->second;
    }
    bool stopRequested() const { return !stopReason_.empty(); }
    // "battle limit", "campaign completed" or "gave up"; empty while the run goes on.
    const std::string& stopReason() const { return stopReason_; }

private:
    void line(const std::string& text);

    std::FILE* file_ = nullptr;
    int battleLimit_ = 0;
    int patience_ = 0;
    int lastWorld_ = 4, lastLevel_ = 10;
    int battles_ = 0;
    // Lost tries at each level before its first win, and which levels are won, world 1 level 1 at [0].
    static constexpr int kLevelsPerWorld = 10;
    std::array<int, 4 * kLevelsPerWorld> lostAt_{};
    std::array<bool, 4 * kLevelsPerWorld> wonAt_{};
    std::string stopReason_;
    Entry last_;
    std::map<int, Entry> lastVictories_;  // by world x 10 + level
};
