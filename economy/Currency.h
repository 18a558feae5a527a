#pragma once

// The ids of the store's two currencies, which battles pay out and the armoury takes: coins are
// shown to the player as cowries, gold as the sun coin (one picture wherever it shows).
namespace currency {
inline constexpr const char* kCoins = "coins";
inline constexpr const char* kGold = "gold";
}  // namespace currency
