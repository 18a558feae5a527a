#pragma once

namespace engine {
class SettingsStore;
}

// "HScore": the best victory payout so far (the coins a won battle paid), kept in the settings. The
// ledger raises it with each victory; the profile server client sends it as the score after a
// login with upload.
inline constexpr const char* kHighScoreKey = "HScore";

// Raises it when `coins` beats it; true when it did.
bool recordHighScore(int coins, engine::SettingsStore& settings);
