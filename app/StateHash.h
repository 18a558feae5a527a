#pragma once

#include <string>

class Game;

// A hash of where the game stands, the same on every machine for the same run (--state-hash): the
// frame count and the scene stack; the running battle (its counters, every enemy of the pool, every
// arrow, the wall and the HUD's counters), when there is one; and the saved state (settings,
// balances, level completion, row by row in key order).
struct GameStateHash {
    std::string hex;      // sixteen lowercase hexadecimal digits
    bool battle = false;  // a battle was running and is in the hash
};
GameStateHash gameStateHash(Game& game);
