/*
 * Holds the fixed table of achievements and ties it to the configured ids. A row stores a pointer
 * to a GameConfig getter instead of the id itself, so idOf reads the id from whichever
 * configuration it is given; find and defineAll both go through it.
 */
#include "online/Achievements.h"

#include "common/GameConfig.h"
#include "engine/platform/GameServices.h"

// A row beyond kCount does not compile. With fewer rows the rest would be zeroed, and idOf cannot
// be called on a null getter, so kCount must change together with the table.
const AchievementRow Achievements::kRows[kCount] = {
    {&GameConfig::iceAchievementId, "Cold Snap", "Cast the ice 10 times", 10, "iceicon.png"},
    {&GameConfig::idolAchievementId, "Spirit Caller", "Raise the idol 10 times", 10, "idolicon.png"},
    {&GameConfig::fireballAchievementId, "Rain of Fire", "Call down 10 fireballs", 10, "fireballicon.png"},
    {&GameConfig::killAchievementId1, "First Arrows", "Shoot down 10 enemies", 10, "arrowicon.png"},
    {&GameConfig::killAchievementId2, "Sharp Eye", "Shoot down 100 enemies", 100, "arrowicon.png"},
    {&GameConfig::killAchievementId3, "Marksman", "Shoot down 500 enemies", 500, "arrowicon.png"},
    {&GameConfig::killAchievementId4, "Legend of Kobar", "Shoot down 2000 enemies", 2000, "arrowicon.png"},
    {&GameConfig::nriDefeatedAchievementId, "Nri Defeated", "Win every battle of Nri", 0, "kingdom1.png"},
    {&GameConfig::beninDefeatedAchievementId, "Benin Defeated", "Win every battle of Benin", 0,
     "kingdom2.png"},
    {&GameConfig::beninExtraAchievementId, "Halfway Home", "Defeat two of the four kingdoms", 0,
     "wallicon.png"},
    {&GameConfig::sokotoDefeatedAchievementId, "Sokoto Defeated", "Win every battle of Sokoto", 0,
     "kingdom3.png"},
};

const std::string& Achievements::idOf(const AchievementRow& row, const GameConfig& config) {
    return (config.*row.id)();
}

// Rows are tried in table order, so the first wins if two achievements share an id.
const AchievementRow* Achievements::find(std::string_view id, const GameConfig& config) {
    for (const AchievementRow& row : kRows)
        if (idOf(row, config) == id) return &row;
    return nullptr;
}

void Achievements::defineAll(engine::LocalGameServices& services, const GameConfig& config) {
    for (const AchievementRow& row : kRows) services.defineAchievement(idOf(row, config), row.totalSteps);
}
