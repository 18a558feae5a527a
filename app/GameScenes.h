#pragma once

#include <string>
#include <vector>

class Game;

// Registers every scene of the game with the game's scene factory, the HUD with the battle scene,
// and the achievements panel and notice with the game's services; called once at launch (and by
// tests that build scenes as the game does).
void registerGameScenes(Game& game);

// The names the scenes register under, in the order a player meets them (what --start takes).
// Known without registering anything.
const std::vector<std::string>& gameSceneNames();
