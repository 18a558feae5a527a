#pragma once

#include <array>
#include <cstddef>

// The numbers a designer tunes: the enemies, the waves, the levels' weights, the payouts, the
// prices and the strengths of the wall, the arrows and the power-ups. They come from one file among the
// resources
// ("tuning.json", or the one `--tuning FILE` names; TuningReader reads and checks it), so changing the
// balance needs no build. The code keeps what goes with the art: pictures, skeletons, sizes, the shapes of
// formations.
struct Tuning {
    static constexpr int kEnemyTypes = 20;
    static constexpr int kWorlds = 4;
    static constexpr int kLevelsPerWorld = 10;
    static constexpr int kWaveSlots = 10;
    static constexpr int kFormations = 5;  // 1 = wave_a ... 5 = wave_e
    static constexpr int kPowerUpSlots = 4;
    // Upgrade indices 10, 20, ..., 80: every value the save's reader lets through.
    static constexpr int kRungs = 8;
    static constexpr int kFirstRungIndex = 10;
    static constexpr int kRungStep = 10;

    struct EnemyType {
        float life = 0;
        float speed = 0;          // points along x a frame
        float damage = 0;         // the wall's life a strike takes
        float breakInterval = 0;  // frames between two strikes
        float weight = 0;         // its share of a level's difficulty
    };
    // Type 1 at [0].
    std::array<EnemyType, kEnemyTypes> enemies{};

    struct Waves {
        float seconds = 0;  // between two calls of the spawner
        // The formation of each call, 1 to 5, by level within its kingdom and call slot.
        std::array<std::array<int, kWaveSlots>, kLevelsPerWorld> formations{};
        // wave_b to wave_e come only while fewer enemies than this are active, by level.
        std::array<int, kLevelsPerWorld> formationCap{};
        int loneEnemyCap = 0;  // and wave_a while fewer than this are
    };
    Waves waves;

    // By kingdom and level, both from 0: the arrow-killed weight that wins the level.
    std::array<std::array<int, kLevelsPerWorld>, kWorlds> levelWeights{};

    // By rung, index 10 at [0].
    std::array<int, kRungs> wallLife{};
    std::array<int, kRungs> arrowDamage{};

    struct PowerUps {
        std::array<int, kRungs> range{};  // points from the drop point, by rung
        int strikeDamage = 0;             // of the fireball and the lightning
        float freezeSeconds = 0;          // how long the ice holds
        struct Slot {
            int rechargeFrames = 0;
            int opensAboveLevelCode = 0;  // world x 10 + level
        };
        // In the HUD's order: ice, idol, fireball, lightning.
        std::array<Slot, kPowerUpSlots> slots{};
    };
    PowerUps powerUps;

    // What a battle pays, in coins (the screens' cowries) and gold.
    struct Payouts {
        int coinsPerKillWeight = 0;   // an arrow kill pays its enemy's weight this many times
        int coinsPerLevelCode = 0;    // a victory pays its level code (world x 10 + level) this many times
        double wallBonusPerLife = 0;  // and this much a point of the wall's life left, whole coins only
        int victoryGold = 0;
    };
    Payouts payouts;

    // What the armoury's goods cost, thing by thing and level by level, in the thing's currency.
    // Level 1 is where every player starts: it has a price in the store's catalogue, never charged.
    // The file names each thing with its currency ("arrowInCoins"); the upgrade ladder, which holds
    // the goods, checks at build time that it sells these things with as many levels.
    struct PricedThing {
        const char* name;  // as the upgrade ladder names it
        const char* key;   // in the file
        int levels;
    };
    static constexpr int kMostPriceLevels = 7;
    static constexpr std::array<PricedThing, 7> kPricedThings = {{
        {"sling", "slingInCoins", 5},
        {"spear", "spearInCoins", 5},
        {"arrow", "arrowInCoins", 7},
        {"fireball", "fireballInGold", 5},
        {"ice", "iceInGold", 5},
        {"idol", "idolInGold", 5},
        {"wall", "wallInGold", 5},
    }};
    // In kPricedThings' order, level 1 at [0]; 0 past a thing's levels.
    std::array<std::array<int, kMostPriceLevels>, kPricedThings.size()> prices{};
    // A victory's stars, from the share of the wall's life left: one always, two and three from
    // these percentages of its full life on.
    struct Stars {
        int twoFromWallPercent = 0;
        int threeFromWallPercent = 0;
    };
    Stars stars;

    // What the assist mode (a setting, off unless the player asks) does besides slowing the enemies
    // to the pace the player picks: the arrows strike this many percent of their damage.
    struct Assist {
        int arrowDamagePercent = 100;
    };
    Assist assist;

    // The rung of an upgrade index, or -1 for a value off the ladder.
    static int rung(int upgradeIndex);

    // What the game plays with: the one installed at start, or else the shipped file, read on first
    // use (tests and tools that build a battle themselves).
    static const Tuning& current();
    static void use(const Tuning& tuning);
};
