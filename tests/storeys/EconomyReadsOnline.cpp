// Must not build: the economy books the achievements through its own AchievementBook, so the game
// services wrapper beside it is not on its path.
#include "economy/Ledger.h"
#include "online/GPGSManager.h"

void storeyProbeOnline() {
    GPGSManager::ShowAchievements();
}
