/*
 * Prepares a battle from the level to play and feeds enemies into it. init reads the level's data
 * and lays down its ground and wall; initializeWave then fills a pool of parked, dead enemies, and
 * needs the level data that init set. Until the level is done, each getWaves call steps to the
 * next of ten slots and sends the formation that slot holds, drawing random dead enemies from the
 * pool through spawnOne. The big guy and the masquerade stay outside that pool and enter by
 * wave_boss. spawnedWeight grows with what is sent, and together with weightRemaining decides when
 * getWaves falls silent.
 */
#include "battle/GameWave.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/Tuning.h"
#include "common/Util.h"
#include "core/Game.h"
#include "economy/GameManager.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "progression/LevelManager.h"
#include "services/levels/Level.h"

using namespace engine;

GameWave::GameWave(Game& game) : game_(game) {}
GameWave::~GameWave() = default;

// initializeGame runs only once the layer itself is up. After a failed init levelData stays null,
// so neither initializeWave nor getWaves may be called then.
bool GameWave::init() {
    bool ok = Layer::init();
    if (ok) initializeGame();
    return ok;
}

void GameWave::initializeGame() {
    LevelManager* manager = &game_.levels();
    // The present level, or a won one chosen to be played again.
    presentLevel = manager->getLevelToPlay();
    levelData = manager->getPresentLevelData();
    if (!levelData) {
        // Only a missing campaign gets here: the battle then has nothing to fight and no weight to win.
        log("GameWave: no present level; the battle has no enemies");
        levelData = LevelData::create(0, {}, false, false);
    }
    // The full difficulty is still to be won at the start; getWaves keeps sending while any of it
    // is left.
    weightRemaining = levelData->getLevelDifficulty();
    const int world = manager->getPresentWorldID();
    const int level = manager->getPresentLevelID();
    log("Present LEVEL %d - %d", world, level);
    // World 2, level 3 gives 23; level 10 of world 2 gives 30.
    levelCode_ = world * 10 + level;
    setWorldBackground(world);
    setWall(world);
    // The wave schedule has ten rows; a level number outside 1-10 never comes from the catalogue.
    levelIndex = std::clamp(level - 1, 0, 9);
    maxActiveEnemies = Tuning::current().waves.formationCap[static_cast<std::size_t>(levelIndex)];
}

void GameWave::setWorldBackground(int world) {
    if (world < 1 || world > 5) return;
    Sprite* ground = Sprite::create(kWorldGrounds[world - 1]);
    if (!ground) return;  // the cache has logged the missing picture
    Size visible = Util::screenSize();
    ground->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    // Behind the wall at -20, which is itself behind the enemies, whose order spawnOne keeps a few
    // steps below 0.
    addChild(ground, -25);
}

int GameWave::getWallStrength(int upgradeIndex) {
    const auto& life = Tuning::current().wallLife;
    if (const int r = Tuning::rung(upgradeIndex); r >= 0) return life[static_cast<std::size_t>(r)];
    // Off the ladder (the save's reader never lets such an index through): below index 30 the second
    // rung's life, above it the top one's.
    return upgradeIndex < 30 ? life[1] : life.back();
}

void GameWave::setWall(int world) {
    int strength = getWallStrength(game_.upgrades().getUpgradeIndex("wall"));
    // A battle always has a wall: once every level is completed the present world is 5, which
    // names no kingdom, and the first kingdom's wall stands in.
    int kingdom = (world >= 1 && world <= 4) ? world : 1;
    static const char* const kFolders[4] = {"1/", "2/", "3/", "4/"};
    Wall* w = Wall::create();
    if (!w) return;
    w->initializeWall(kFolders[kingdom - 1], static_cast<float>(strength));
    w->setPosition(w->getContentSize().width * 0.5f, Util::screenSize().height * 0.5f);
    addChild(w, -20);
    wall = w;
}

Enemy* GameWave::createPoolEnemy(int type, Vec2 parking) {
    Enemy* e = Enemy::create();
    if (!e) return nullptr;
    e->initializeEnemy(type);
    // The assist mode's slower enemies, for a player who asked for it; off, the pace is the tuning's.
    const PlayerOptions& options = playerOptions();
    // Multiplies the speed initializeEnemy gave, so it has to come after it: at 80 percent a speed
    // of 50 becomes 40.
    if (options.assist()) e->setSpeed(e->getSpeed() * static_cast<float>(options.assistPercent) / 100.0f);
    if (options.cues) e->showLifeBarBacking(true);
    e->setPosition(parking);
    addChild(e);
    return e;
}

const PlayerOptions& GameWave::playerOptions() {
    if (!optionsRead_) {
        options_ = PlayerOptions::read(game_.settings());
        optionsRead_ = true;
    }
    return options_;
}

void GameWave::initializeWave() {
    activeEnemies = 0;
    log("Initializing Wave...");
    const std::size_t types = levelData->getEnemiesType().size();
    log("Size of LevelData EnemiesType %d", static_cast<int>(types));
    // The number of types picks the cast: three make the pool alone, four add a big guy, five add
    // a masquerade. With other counts nothing is made, and spawnOne then finds an empty pool and
    // returns false.
    if (types == 3) {
        log("Enemies size is 3");
        createThreeTypesOfEnemies();
    } else if (types == 4) {
        createFourTypesOfEnemies();
    } else if (types == 5) {
        createFiveTypesOfEnemies();
    }
}

void GameWave::createThreeTypesOfEnemies() {
    const std::vector<int> types = levelData->getEnemiesType();
    if (types.size() < 3) return;
    enemies.reserve(3 * kEnemiesPerType);
    for (int t = 0; t < 3; ++t) {
        for (int j = 0; j < kEnemiesPerType; ++j) {
            log("Creating Enemy %d", j);
            if (Enemy* e = createPoolEnemy(types[static_cast<std::size_t>(t)], Enemy::kParkedLeft))
                enemies.pushBack(e);
        }
    }
}

void GameWave::createFourTypesOfEnemies() {
    createThreeTypesOfEnemies();
    const std::vector<int> types = levelData->getEnemiesType();
    if (types.size() < 4) return;
    bigGuy = createPoolEnemy(types[3], Enemy::kParkedRight);
}

void GameWave::createFiveTypesOfEnemies() {
    createThreeTypesOfEnemies();
    const std::vector<int> types = levelData->getEnemiesType();
    if (types.size() < 5) return;
    // The masquerade is the boss from the start; the big-guy type is not made at this level.
    boss = createPoolEnemy(types[4], Enemy::kParkedLeft);
}

void GameWave::getWaves(float) {
    // Both must hold: enough weight sent and none left to win. With a difficulty of 100, 120 sent
    // and 10 remaining, the waves go on.
    if (spawnedWeight >= levelData->getLevelDifficulty() && weightRemaining <= 0) {
        log("Totalweight exceeds leveldifficulty and weight is less than 0,no enemies displayed");
        return;
    }
    log("getWaves called...");
    ++wavesSent_;
    // Starts at -1, so the first call uses slot 0, and slot 9 is followed by 0. The slot moves on
    // even when the formation is then held back by its cap, so that entry is passed over, not
    // retried.
    waveSlot = waveSlot >= 9 ? 0 : waveSlot + 1;
    // Level 5 has index 4, so from there on formations are of five.
    const bool flag = levelIndex > 3;
    switch (Tuning::current()
                .waves.formations[static_cast<std::size_t>(levelIndex)][static_cast<std::size_t>(waveSlot)]) {
        case 2:
            log("wave_b called...");
            wave_b(flag);
            break;
        case 3:
            log("wave_c called...");
            wave_c(flag);
            break;
        case 4:
            log("wave_d called...");
            wave_d(flag);
            break;
        case 5:
            log("wave_e called...");
            wave_e(flag);
            break;
        default:
            log("wave_a called...");
            wave_a();
            break;
    }
}

bool GameWave::spawnOne(Vec2 point, bool logPick) {
    // The loop below redraws until it hits a dead enemy and would never end without one; this test
    // rules that out.
    if (enemies.empty() || std::none_of(enemies.begin(), enemies.end(), [](Enemy* e) { return e->isDead(); }))
        return false;
    Enemy* e = nullptr;
    do {
        e = enemies[static_cast<std::size_t>(lrand48()) % enemies.size()];
    } while (!e->isDead());
    if (logPick) log("Dead enemy gotten");
    e->setPosition(point);
    // Lower on the screen is nearer the front.
    reorderChild(e, static_cast<int>(point.y / Util::screenSize().height * -10.0f));
    e->recycle();
    activeEnemies += 1;
    spawnedWeight += e->getWeight();
    return true;
}

void GameWave::wave_a() {
    if (activeEnemies >= Tuning::current().waves.loneEnemyCap) return;
    // The start point comes first: it reseeds, and the pick follows from that seed.
    Vec2 point = getRandomStartPoint();
    spawnOne(point, false);
}

void GameWave::wave_b(bool flag) {
    // The cap is tested once for the whole formation: with a cap of 6 and 5 active, a five still
    // enters in full and makes 10, if the pool has enough dead enemies. The other formations count
    // the same way.
    if (activeEnemies >= maxActiveEnemies) return;
    const int count = formationCount(flag);
    const double base = formationBase(flag);
    const double h = Util::screenSize().height;
    for (int i = 0; i < count; ++i)
        if (!spawnOne(Vec2{kSpawnX, static_cast<float>(h * (base + 0.1 * i))}, true)) return;
}

void GameWave::wave_c(bool flag) {
    if (activeEnemies >= maxActiveEnemies) return;
    const int count = formationCount(flag);
    const double base = formationBase(flag);
    const double h = Util::screenSize().height;
    for (int i = 0; i < count; ++i) {
        // A wedge with its middle nearest the wall: three enemies start at x 2245, 2095 and 2095,
        // five at 2395, 2245, 2095, 2095 and 2245.
        double x = kSpawnX + 150 * std::abs(count * 0.5 - i);
        if (!spawnOne(Vec2{static_cast<float>(x), static_cast<float>(h * (base + 0.1 * i))}, false)) return;
    }
}

void GameWave::wave_d(bool flag) {
    if (activeEnemies >= maxActiveEnemies) return;
    const int count = formationCount(flag);
    const double h = Util::screenSize().height;
    for (int i = 0; i < count; ++i) {
        // Single file at one height: three enemies start at x 2020, 2220 and 2420.
        double x = kSpawnX + 200.0 * i;
        if (!spawnOne(Vec2{static_cast<float>(x), static_cast<float>(h * 0.4)}, false)) return;
    }
}

void GameWave::wave_e(bool flag) {
    if (activeEnemies >= maxActiveEnemies) return;
    const int count = formationCount(flag);
    const double base = formationBase(flag);
    const double h = Util::screenSize().height;
    for (int i = 0; i < count; ++i) {
        // The wedge of wave_c turned round, its ends ahead of its middle: three enemies start at x
        // 1795, 1945 and 1945.
        double x = kSpawnX - 150 * std::abs(count * 0.5 - i);
        if (!spawnOne(Vec2{static_cast<float>(x), static_cast<float>(h * (base + 0.1 * i))}, false)) return;
    }
}

void GameWave::wave_boss(float) {
    log("wave_boss is being called");
    // Without a masquerade the big guy takes the boss's place. On a level of three types there is
    // no big guy either, so boss stays null and bossOut false. The boss does not pass through
    // spawnOne, so activeEnemies and spawnedWeight leave it out here.
    if (!levelData->isMasquerade()) boss = bigGuy;
    if (!boss) return;
    const float h = Util::screenSize().height;
    boss->setPosition(kSpawnX, static_cast<float>(static_cast<double>(h) * 0.4));
    reorderChild(boss.get(), static_cast<int>(boss->getPositionY() / h * -10.0f));
    boss->recycle();
    bossOut = true;
}

Vec2 GameWave::getRandomStartPoint() {
    // Gives 0.1 to 0.7 of the height, with 0.1 lifted to 0.2, so two of the seven results land on
    // the lowest lane.
    double f = getRandNum(7) * 0.1;
    if (f < 0.2) f = 0.2;
    return {kSpawnX, static_cast<float>(static_cast<double>(Util::screenSize().height) * f)};
}

int GameWave::getRandNum(int n) {
    // Seeds with whole seconds, so calls with the same n within one second return the same number,
    // and the lrand48 draws that follow, such as spawnOne's, depend on it too.
    srand48(static_cast<long>(Clock::nowSeconds()));
    if (n <= 0) return 1;
    return static_cast<int>(lrand48() % n) + 1;
}
