#pragma once

#include "battle/Enemy.h"
#include "battle/Wall.h"
#include "common/PlayerOptions.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"
#include "progression/LevelData.h"

class Game;
namespace levels {
class Level;
}

// The base of the battle layer: reads the present level, lays down the kingdom's ground and wall,
// builds the enemy pool before the first wave and sends the enemies in, in formations, on a fixed
// rhythm. How many come is not fixed: waves keep coming until the arrow kills weigh as much as the
// level's difficulty.
class GameWave : public engine::Layer {
public:
    ~GameWave() override;
    bool init() override;
    const char* getTypeName() const override { return "GameWave"; }

    void initializeGame();
    void setWorldBackground(int world);
    void setWall(int world);
    static int getWallStrength(int upgradeIndex);

    void initializeWave();
    void createThreeTypesOfEnemies();
    void createFourTypesOfEnemies();
    void createFiveTypesOfEnemies();

    void getWaves(float);
    void wave_a();
    void wave_b(bool flag);
    void wave_c(bool flag);
    void wave_d(bool flag);
    void wave_e(bool flag);
    void wave_boss(float);

    engine::Vec2 getRandomStartPoint();
    int getRandNum(int n);

    static constexpr const char* kWorldGrounds[5] = {"2/ground.png", "2/ground.png", "1/ground.png",
                                                     "1/ground.png", "2/ground.png"};
    static constexpr int kEnemiesPerType = 5;
    static constexpr float kSpawnX = 2020;
    // The timer that calls getWaves every few seconds (the tuning's waves), until the field is cleared
    // or the battle ends. Which formation each call sends is the tuning's too.
    static constexpr const char* kWavesTimer = "getWaves";

    // For the battle, the HUD and tests.
    const engine::Vector<Enemy>& getEnemies() const { return enemies; }
    Enemy* getBoss() const { return boss.get(); }
    Enemy* getBigGuy() const { return bigGuy.get(); }
    Wall* getWall() const { return wall.get(); }
    LevelData* getLevelData() const { return levelData.get(); }
    levels::Level* getPresentLevel() const { return presentLevel.get(); }
    int getLevelIndex() const { return levelIndex; }
    int getWaveSlot() const { return waveSlot; }
    // The spawner's calls so far: the wave under way, counted from 1 (0 before the first).
    int getWavesSent() const { return wavesSent_; }
    int getMaxActiveEnemies() const { return maxActiveEnemies; }
    float getWeightRemaining() const { return weightRemaining; }
    float getActiveEnemies() const { return activeEnemies; }
    float getSpawnedWeight() const { return spawnedWeight; }
    int getKills() const { return kills; }
    // world x 10 + level, as the HUD shows it and a victory pays it.
    int getLevelCode() const { return levelCode_; }
    bool isBossOut() const { return bossOut; }

    Game& game() const { return game_; }

protected:
    explicit GameWave(Game& game);

    Game& game_;

    int waveSlot = -1;
    // What the player asked for in the settings, read once a battle.
    const PlayerOptions& playerOptions();
    PlayerOptions options_;
    bool optionsRead_ = false;
    int wavesSent_ = 0;
    int levelIndex = 0;
    engine::Vector<Enemy> enemies;
    engine::RefPtr<Enemy> boss;
    engine::RefPtr<Enemy> bigGuy;
    engine::RefPtr<LevelData> levelData;
    engine::RefPtr<levels::Level> presentLevel;
    int maxActiveEnemies = 6;
    bool bossOut = false;
    engine::RefPtr<Wall> wall;
    float weightRemaining = 0;
    int kills = 0;
    float activeEnemies = 0;
    float spawnedWeight = 0;
    int levelCode_ = 0;

private:
    // Brings one dead enemy of the pool to (x, y); false when none is dead.
    bool spawnOne(engine::Vec2 point, bool logPick);
    Enemy* createPoolEnemy(int type, engine::Vec2 parking);
    // count and base of a formation: five from 0.2 of the height with the flag, else three from 0.3.
    static int formationCount(bool flag) { return flag ? 5 : 3; }
    static double formationBase(bool flag) { return flag ? 0.2 : 0.3; }
};
