#pragma once

#include <string>

#include "common/Tuning.h"
#include "economy/AchievementBook.h"
#include "economy/UpgradeLadder.h"

namespace engine {
class Database;
class SettingsStore;
}  // namespace engine
namespace levels {
class Level;
}
namespace GameManager {
class Entities;
}
class GameConfig;
class LevelManager;
class StoreEngine;

// What a battle's victory pays, and what it is made of.
struct VictoryPayout {
    int levelCoins = 0;  // for the level: its code (world x 10 + level) times the coins per code
    int wallBonus = 0;   // for the wall's life left
    int coins = 0;       // the two together
    int gold = 0;
    int stars = 0;           // 1 to 3, by the wall's life left
    bool bestStars = false;  // more than the level had won before
};

// The numbers the ledger's rules are made of: the tuning's.
using Payouts = Tuning::Payouts;

// Books every game event the save records, each as one unit of the save (all of it or none), with
// the rules that decide its amounts. The battle, the HUD and the scenes only call it: none of them
// opens a transaction or adds to a balance itself. A failed write is logged here; the player plays
// on with what the save could keep. Every event outside a battle, and a battle's end, is followed
// by a checkpoint (the journal folded into the file and synced), so a power cut costs at most the
// battle in progress; a kill's booking never waits for the disk.
class Ledger {
public:
    // What it books into: the save (each event one unit of it) and the game's books kept there.
    struct Books {
        engine::Database& save;
        engine::SettingsStore& settings;
        StoreEngine& store;
        GameManager::Entities& upgrades;
        LevelManager& levels;
        const UpgradeLadder& ladder;
        AchievementBook& achievements;
        const GameConfig& config;
    };
    explicit Ledger(Books books, Payouts payouts = Tuning::current().payouts);
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    // An enemy shot dead by an arrow: its coins, and a step of each of the four kill achievements.
    // Returns the coins paid.
    int bookKill(float enemyWeight);

    struct BattleEnd {
        bool won = false;
        int kills = 0;                   // arrow kills of the battle
        levels::Level* level = nullptr;  // the level fought, ended here (completed on a victory)
        int levelCode = 0;               // world x 10 + level
        float wallLife = 0;              // what the wall had left
        float wallFullLife = 0;          // and its life when whole
    };
    // The battle's end: the kill count, the level's end and, on a victory, its payout (the coins,
    // the gold and the best payout so far) and its stars (the level keeps its best). What the
    // victory paid; nothing on a defeat.
    VictoryPayout endBattle(const BattleEnd& end);
    // A battle left before its end (played again, or for the map): its kills are counted, and the
    // level ends unwon.
    void leaveBattle(int kills, levels::Level* level);
    // What a victory at this level code with this much wall left pays, and its stars.
    VictoryPayout victoryPayout(int levelCode, float wallLife, float wallFullLife = 0) const;
    int killCoins(float enemyWeight) const;

    enum class Purchase {
        Bought,    // paid, the good granted and the index raised
        Refused,   // the balance does not cover it (or the store refused it): nothing changed
        NotKept,   // paid and raised for this run, but the save could not keep it
        AtTheTop,  // the thing has no level left to buy: nothing changed
    };
    // Buys the next level of the thing, at the ladder's price.
    Purchase buyUpgrade(UpgradeLadder::ThingId thing);
    // Whether the balance pays for the thing's next level now.
    bool canAfford(UpgradeLadder::ThingId thing);

    // The campaign starts over: every level's completion cleared, and the end of the campaign noted
    // as shown.
    void restartCampaign();
    // The first look at a newly reached kingdom (world 2 to 4): noted as shown, and the kingdom just
    // beaten unlocks its achievement (and, at the halfway mark, the extra one).
    void celebrateConquest(int world);
    // The achievement the kingdom beaten before present world 2, 3 or 4 unlocks; empty for others.
    std::string conquestAchievementId(int world) const;
    // A power-up taken from its slot steps that slot's achievement, if it has one.
    void bookPowerUpPick(const std::string& achievementId);
    // The first battle's tutorial is under way: the player is new no longer, even if they leave
    // the battle before it shows.
    void bookTutorialGiven();

    const Payouts& payouts() const { return payouts_; }

private:
    Books books_;
    Payouts payouts_;
};
