#pragma once

// Registers every scene of the game with the scene factory, and the HUD with the battle scene;
// called once at launch (and by tests that build scenes as the game does).
void registerGameScenes();
