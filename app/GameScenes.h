#pragma once

class Game;

// Registers every scene of the game with the game's scene factory, the HUD with the battle scene,
// and the achievements panel and notice with the game's services; called once at launch (and by
// tests that build scenes as the game does).
void registerGameScenes(Game& game);
