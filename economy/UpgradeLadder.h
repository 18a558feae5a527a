#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "common/Tuning.h"
#include "economy/Currency.h"

// Every upgradable thing of the game, the setting its upgrade index is kept under, and its goods
// level by level with their prices: the one table that the store's catalogue, the armoury's cards
// and price texts, the save's keys, the dump, the journal and the fuzz target are read from.
//
// An index reads 10 while nothing is stored and rises in steps of 10; level n of a thing is index
// 10 x n, and the good bought at index i is the next level's. Level 1 of each thing is what every
// player starts with: it is in the catalogue but never sold.
class UpgradeLadder {
public:
    static constexpr int kFirstIndex = Tuning::kFirstRungIndex;
    static constexpr int kIndexStep = Tuning::kRungStep;
    static constexpr int kLastIndex = kFirstIndex + (Tuning::kRungs - 1) * kIndexStep;
    static constexpr int kMaxLevels = 7;

    struct Good {
        const char* itemId;
        const char* name;
        const char* description;
    };
    struct Thing {
        const char* name;  // what the player calls it
        const char* key;   // the setting of its upgrade index
        const char* currency;
        bool inBattle;  // the battle reads its index (the spear and the sling only show in the armoury)
        int levels;     // goods in the catalogue; 0 for a thing that is never sold
        std::array<Good, kMaxLevels> goods;  // level 1 at [0]
    };

    // In the catalogue's order.
    enum ThingId { kSling, kSpear, kArrow, kFireball, kIce, kIdol, kWall, kLightning, kThingCount };
    static constexpr std::array<Thing, kThingCount> kThings = {{
        {"sling",
         "sling",
         currency::kCoins,
         false,
         5,
         {{{"Sling_1", "Sling_1", "First Sling Upgrade"},
           {"Sling_2", "Sling_2", "Second Sling Upgrade"},
           {"Sling_3", "Sling_3", "Third Sling Upgrade"},
           {"Sling_4", "Sling_4", "Fourth Sling Upgrade"},
           {"Sling_5", "Sling_5", "Fifth sling Upgrade"}}}},
        {"spear",
         "spear",
         currency::kCoins,
         false,
         5,
         {{{"Spear_1", "Spear_1", "First Spear Upgrade"},
           {"Spear_2", "Spear_2", "Second Spear Upgrade"},
           {"Spear_3", "Spear_3", "Third Spear Upgrade"},
           {"Spear_4", "Spear_4", "Fourth Spear Upgrade"},
           {"Spear_5", "Spear_5", "Fifth Spear Upgrade"}}}},
        {"arrow",
         "arrow",
         currency::kCoins,
         true,
         7,
         {{{"Arrow_1", "Arrow_1", "First arrow Upgrade"},
           {"Arrow_2", "Arrow_2", "Second arrow Upgrade"},
           {"Arrow_3", "Arrow_3", "Third Arrow Upgrade"},
           {"Arrow_4", "Arrow_4", "Fourth Arrow Upgrade"},
           {"Arrow_5", "Arrow_5", "Fifth Arrow Upgrade"},
           {"Arrow_6", "Arrow_6", "Sixth Arrow Upgrade"},
           {"Arrow_7", "Arrow_7", "Seventh Arrow Upgrade"}}}},
        {"fireball",
         "fireball",
         currency::kGold,
         true,
         5,
         {{{"fireball_1", "fireball_1", "First Fireball Upgrade"},
           {"fireball_2", "fireball_2", "Second Fireball Upgrade"},
           {"fireball_3", "fireball_3", "Third Fireball Upgrade"},
           {"fireball_4", "fireball_4", "Fourth Fireball Upgrade"},
           {"fireball_5", "fireball_5", "Fifth Fireball Upgrade"}}}},
        {"ice",
         "ice",
         currency::kGold,
         true,
         5,
         {{{"ice_1", "ice_1", "First ice Upgrade"},
           {"ice_2", "ice_2", "Second ice Upgrade"},
           {"ice_3", "ice_3", "Third ice Upgrade"},
           {"ice_4", "ice_4", "Fourth ice Upgrade"},
           {"ice_5", "ice_5", "Fifth ice Upgrade"}}}},
        // The idol is sango: its index is kept under the god's name.
        {"idol",
         "sango",
         currency::kGold,
         true,
         5,
         {{{"idol_1", "idol_1", "First idol Upgrade"},
           {"idol_2", "idol_2", "Second idol Upgrade"},
           {"idol_3", "idol_3", "Third idol Upgrade"},
           {"idol_4", "idol_4", "Fourth idol Upgrade"},
           {"idol_5", "idol_5", "Fifth idol Upgrade"}}}},
        // The wall's ids have no underscore, its names do.
        {"wall",
         "wall",
         currency::kGold,
         true,
         5,
         {{{"wall1", "wall_1", "First wall Upgrade"},
           {"wall2", "wall_2", "Second wall Upgrade"},
           {"wall3", "wall_3", "Third wall Upgrade"},
           {"wall4", "wall_4", "Fourth wall Upgrade"},
           {"wall5", "wall_5", "Fifth wall Upgrade"}}}},
        // Never sold: its index stays at 10.
        {"lightning", "lightning", currency::kCoins, true, 0, {}},
    }};

    // What each level costs, by thing (in kThings' order) and level (level 1 at [0]), in the
    // thing's currency. A plain table of numbers, so a tuning can fill it.
    using Prices = std::array<std::array<int, kMaxLevels>, kThingCount>;
    // The tuning's prices, laid out by thing.
    static Prices pricesOf(const Tuning& tuning);

    // At the prices of the tuning in use unless given others.
    explicit UpgradeLadder(const Prices& prices = pricesOf(Tuning::current())) : prices_(prices) {}

    static const Thing& thing(ThingId id) { return kThings[static_cast<std::size_t>(id)]; }
    // The thing whose index is kept under `key`, or null.
    static const Thing* byKey(std::string_view key);
    // The level an index stands for (1 for 10); 0 for an index off the ladder.
    static int levelAt(int index);

    // What level `level` (1 to the thing's levels) costs; 0 outside them.
    int price(ThingId id, int level) const;
    // The good the armoury sells at an index (the next level's), or null at the top, or for an
    // index off the ladder.
    static const Good* goodAt(ThingId id, int index);
    // What that good costs, in the thing's currency; nothing where goodAt() has none.
    std::optional<int> priceAt(ThingId id, int index) const;
    // The price the armoury's card shows at an index: the next level's, and at the top the last
    // level's; nothing past that, where the card keeps what it shows.
    std::optional<int> shownPriceAt(ThingId id, int index) const;

private:
    Prices prices_;
};
