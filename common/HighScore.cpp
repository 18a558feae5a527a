/*
 * Stores a payout only when it beats the saved best, which counts as 0 while none is stored.
 */
#include "common/HighScore.h"

#include "engine/storage/SettingsStore.h"

bool recordHighScore(int coins, engine::SettingsStore& settings) {
    if (coins <= settings.getIntegerForKey(kHighScoreKey, 0)) return false;
    settings.setIntegerForKey(kHighScoreKey, coins);
    return true;
}
