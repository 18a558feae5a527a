#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace balance {

// How long a simulated person keeps trying a level it keeps losing. The fixed count gives up at the
// patience-th loss at one level; the chance model quits after each loss with a chance that grows
// with the losses at that level in a row: q(s) = first x growth^(s-1), at most 1.
struct QuitModel {
    double first = 0;   // the chance to quit after the first loss
    double growth = 1;  // what each further loss in a row multiplies it by

    double chanceAfter(int lossesInARow) const;
    // The chance to play on after this many losses in a row.
    double bearing(int lossesInARow) const;

    // Fitted to the fixed count: half of the players have quit by the patience-th loss in a row,
    // nine in ten by twice as many.
    static QuitModel fitted(int patience);
};

// How a campaign ends for a player of each persistence: the three ways a report follows.
enum class Persistence { kFixed, kChance, kNever };
constexpr int kPersistences = 3;
const char* persistenceName(Persistence p);

// One campaign as the player's levels went, battle by battle: the level at hand and whether it
// was won (a won level played again is not the level at hand).
struct CampaignStep {
    bool atHand = true;
    bool won = false;
};

// How many of the campaign's battles a player of that persistence plays before giving up: all of
// them when it never does. The chance model draws its quits from `seed`.
std::size_t battlesBorne(const std::vector<CampaignStep>& steps, Persistence p, int patience,
                         const QuitModel& model, std::uint64_t seed);

}  // namespace balance
