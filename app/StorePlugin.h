#pragma once

// Brings up the outside packages at launch, once: the store (core, then the game's catalogue),
// the social-profile package, and the level-progression service with the campaign tree.
void initializeStorePlugin();
