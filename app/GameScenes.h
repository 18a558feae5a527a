#pragma once

// Registers every scene of the game with the scene factory, the HUD with the battle scene, and the
// achievements panel and notice with the game services;
// called once at launch (and by tests that build scenes as the game does).
void registerGameScenes();
