#pragma once

class Game;

// Brings up the outside packages at launch, once: the game's store (core, then the game's
// catalogue), the social-profile package, and the game's level-progression service with the
// campaign tree.
void initializeStorePlugin(Game& game);
