#pragma once

#include <string>

class Game;

// The game's state for script dumps, as one JSON object: the present world and level (recomputed),
// the two balances, every upgrade index, and the persisted decisions and counts by name.
std::string gameDumpJson(Game& game);
