#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "progression/LevelData.h"

namespace engine {
class Database;
}
namespace levels {
class Level;
class LevelService;
class World;
}  // namespace levels

// Works out the level to play, always the first one not yet completed, from the completion the
// level-progression service keeps, and holds it for the scenes that follow: the present world
// (1 to 4, or 5 once every level is completed), level (1 to 10) and its LevelData.
class LevelManager {
public:
    // Logs its creation, as the game always has: "creating a LevelManager singleton class".
    LevelManager(levels::LevelService& service, engine::Database& save);
    virtual ~LevelManager();
    LevelManager(const LevelManager&) = delete;
    LevelManager& operator=(const LevelManager&) = delete;

    virtual LevelData* getPresentLevelData() { return presentLevelData_.get(); }
    virtual void setPresentLevelData(LevelData* data);
    virtual int getPresentWorldID() { return presentWorldID_; }
    virtual void setPresentWorldID(int world) { presentWorldID_ = world; }
    virtual int getPresentLevelID() { return presentLevelID_; }
    virtual void setPresentLevelID(int level) { presentLevelID_ = level; }

    // Recomputes the present level and returns the service's level object for it; null only when
    // the service has no campaign.
    levels::Level* getPresentLevel();
    // The parameters of one level. The level object is carried along, not consulted.
    static LevelData* getLevelData(levels::World* level, int world, int levelNumber);
    std::string getWorldStory(int world);
    // Clears the completion of every level; nothing else.
    void resetGameLevels();
    // Marks every level before the given one completed and it and every later one not, so that it is
    // the level to play; false (nothing changed) when there is no such level or no campaign.
    bool makePresent(int world, int level);

    // Whether a level has been won (completed); false for one that does not exist.
    bool isCompleted(int world, int level) const;
    // How many levels of a kingdom are won.
    int levelsWon(int world) const;

    // A level won before, chosen to be played again: the battles fight it, instead of the present
    // level, until the choice is cleared (the level page clears it when it is built). False, and
    // nothing chosen, for a level that is not won; choosing the present level clears the choice.
    bool chooseLevel(int world, int level);
    void clearChosenLevel() { chosenWorld_ = chosenLevel_ = 0; }
    bool hasChosenLevel() const { return chosenWorld_ > 0; }
    int getChosenWorldID() const { return chosenWorld_; }
    int getChosenLevelID() const { return chosenLevel_; }
    // What the next battle fights: the chosen level, or else the present one. Either way it becomes
    // the present world, level and LevelData that the battle and its HUD read.
    levels::Level* getLevelToPlay();

    // Base types per kingdom, then its big guy and its masquerade.
    struct WorldEnemies {
        int base[3];
        int bigGuy;
        int masquerade;
    };
    static constexpr WorldEnemies kWorldEnemies[] = {
        {{1, 2, 3}, 13, 17},
        {{4, 5, 6}, 14, 18},
        {{7, 8, 9}, 15, 19},
        {{10, 11, 12}, 16, 20},
    };
    static constexpr const char* kWorldStories[] = {
        "The Nri kingdom of the east\nhas marked your kingdom and\nits citizens for conquering.\nDefend your "
        "kingdom from\nNri...",
        "The Benin kingdom has noticed\nyour kingdom's wealth and\nwants to exploit it "
        "for\nthemselves.\nDefend your "
        "clan from\nBenin...",
        "The Sultan of Sokoto has been\nmarching southwards towards\nyour territory,protect "
        "your\nterritorial "
        "integrity from\nSokoto...",
        "The Oyo empire of the west\nhas marked your kingdom and\nits citizens for conquering.\nDefend your "
        "kingdom "
        "from\nOyo...",
    };
    static constexpr const char* kUnknownWorldStory = "FIGHT TO THE LAST MAN";
    static constexpr int kAllCompletedWorld = 5;

private:
    levels::LevelService& service_;
    engine::Database& save_;
    engine::RefPtr<LevelData> presentLevelData_;
    int presentWorldID_ = 0;
    int presentLevelID_ = 0;
    int chosenWorld_ = 0;
    int chosenLevel_ = 0;
    // The latest records handed out stay alive even when nobody holds them: a battle that read one
    // keeps using it (it also holds it) after a later getPresentLevel() replaces the present one.
    // Only the latest: a campaign played for hours must not keep every record it ever made.
    static constexpr std::size_t kKeptRecords = 8;
    engine::Vector<LevelData> handedOut_;
};
