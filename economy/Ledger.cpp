#include "economy/Ledger.h"

#include "common/GameConfig.h"
#include "common/HighScore.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Transaction.h"
#include "progression/LevelManager.h"
#include "progression/LevelStars.h"
#include "services/levels/Level.h"

Ledger::Ledger(Books books, Payouts payouts) : books_(books), payouts_(payouts) {}

int Ledger::killCoins(float enemyWeight) const {
    return static_cast<int>(enemyWeight * static_cast<float>(payouts_.coinsPerKillWeight));
}

int Ledger::bookKill(float enemyWeight) {
    const int coins = killCoins(enemyWeight);
    // The coins and the kill achievements together, or not at all.
    engine::Transaction booking(books_.save);
    books_.store.giveItem(currency::kCoins, coins);
    // One kill steps all four kill achievements, in order.
    const GameConfig& config = books_.config;
    for (const std::string* id : {&config.killAchievementId1(), &config.killAchievementId2(),
                                  &config.killAchievementId3(), &config.killAchievementId4()})
        books_.achievements.incrementAchievement(*id, 1);
    booking.commit();
    return coins;
}

VictoryPayout Ledger::victoryPayout(int levelCode, float wallLife, float wallFullLife) const {
    VictoryPayout p;
    p.stars = LevelStars::forWallLeft(wallFullLife > 0 ? wallLife / wallFullLife : 0);
    p.levelCoins = levelCode * payouts_.coinsPerLevelCode;
    const int bonus = static_cast<int>(static_cast<double>(wallLife) * payouts_.wallBonusPerLife);
    p.wallBonus = bonus < 0 ? 0 : bonus;
    p.coins = p.levelCoins + p.wallBonus;
    p.gold = payouts_.victoryGold;
    return p;
}

VictoryPayout Ledger::endBattle(const BattleEnd& end) {
    // One unit: a crash keeps the kill count, the completion, the coins, the gold and the best
    // score together or none of them.
    engine::Transaction unit(books_.save);
    books_.store.addCount(StoreEngine::kTotalKills, end.kills);
    if (end.level) end.level->end(end.won);
    VictoryPayout paid;
    if (end.won) {
        paid = victoryPayout(end.levelCode, end.wallLife, end.wallFullLife);
        books_.store.giveItem(currency::kCoins, paid.coins);
        books_.store.giveItem(currency::kGold, paid.gold);
        // The code is world x 10 + level, so 2-10 reads 30.
        const int world = (end.levelCode - 1) / 10, level = (end.levelCode - 1) % 10 + 1;
        paid.bestStars = LevelStars(books_.settings).record(world, level, paid.stars);
        // The best payout so far is the score the profile server gets after a login with upload.
        recordHighScore(paid.coins, books_.settings);
    }
    if (!unit.commit()) engine::log("Ledger: the end of the battle could not be kept");
    // On the disk for good: a power cut from now on costs at most the next battle.
    books_.save.checkpoint();
    return paid;
}

void Ledger::leaveBattle(int kills, levels::Level* level) {
    engine::Transaction unit(books_.save);
    books_.store.addCount(StoreEngine::kTotalKills, kills);
    if (level) level->end(false);
    if (!unit.commit()) engine::log("Ledger: the kills of the battle left could not be kept");
}

Ledger::Purchase Ledger::buyUpgrade(UpgradeLadder::ThingId thing) {
    const char* key = UpgradeLadder::thing(thing).key;
    const UpgradeLadder::Good* good = UpgradeLadder::goodAt(thing, books_.upgrades.getUpgradeIndex(key));
    if (!good) return Purchase::AtTheTop;
    // The good, the balance and the index in one unit: a crash leaves the purchase whole or not
    // made, never paid for and not granted.
    engine::Transaction purchase(books_.save);
    if (!books_.store.buyItem(good->itemId)) return Purchase::Refused;
    // Raised at once: leaving the armoury or tapping again within the next moment must neither
    // lose the upgrade nor sell the same level twice.
    books_.upgrades.upgrade(key);
    const Purchase made = purchase.commit() ? Purchase::Bought : Purchase::NotKept;
    books_.save.checkpoint();
    return made;
}

bool Ledger::canAfford(UpgradeLadder::ThingId thing) {
    const UpgradeLadder::Thing& t = UpgradeLadder::thing(thing);
    const std::optional<int> price = books_.ladder.priceAt(thing, books_.upgrades.getUpgradeIndex(t.key));
    return price && books_.store.getItem(t.currency) >= *price;
}

void Ledger::restartCampaign() {
    engine::Transaction restart(books_.save);
    books_.levels.resetGameLevels();
    books_.store.setDecision(StoreEngine::worldCompletedShown(LevelManager::kAllCompletedWorld), true);
    if (!restart.commit()) engine::log("Ledger: the restart of the campaign could not be kept");
    books_.save.checkpoint();
}

std::string Ledger::conquestAchievementId(int world) const {
    const GameConfig& config = books_.config;
    switch (world) {
        case 2: return config.nriDefeatedAchievementId();
        case 3: return config.beninDefeatedAchievementId();
        case 4: return config.sokotoDefeatedAchievementId();
        default: return {};
    }
}

void Ledger::celebrateConquest(int world) {
    if (world < 2 || world > 4) return;
    const GameConfig& config = books_.config;
    engine::Transaction unit(books_.save);
    books_.store.setDecision(StoreEngine::worldCompletedShown(world), true);
    const std::string id = conquestAchievementId(world);
    if (!id.empty()) books_.achievements.unlockAchievement(id);
    // Two of the four kingdoms beaten: halfway through the campaign.
    if (world == 3) books_.achievements.unlockAchievement(config.beninExtraAchievementId());
    if (!unit.commit()) engine::log("Ledger: the conquest of world %d could not be kept", world - 1);
    books_.save.checkpoint();
}

void Ledger::bookPowerUpPick(const std::string& achievementId) {
    books_.achievements.incrementAchievement(achievementId, 1);
}

void Ledger::bookTutorialGiven() {
    books_.store.setDecision(StoreEngine::kNotNewUser, true);
}
