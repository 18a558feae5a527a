// libFuzzer target for the settings keys the other save fuzzer leaves alone: the sound switches,
// the decisions ("not_new_user", "world_N_completed_shown"), the kill count, the best payout
// ("HScore") and the profile server's secret, each filled with a value of any type and kind, then
// read and changed by the game's own rules. The volumes come out as the switches allow, the count
// adds as the reads read it and stays in the int range, the best payout never drops, and a secret
// read back is one that may travel in a header.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/HighScore.h"
#include "common/Sound.h"
#include "economy/StoreEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "online/ServerSecret.h"

namespace {

engine::Database* gSave = nullptr;
engine::SettingsStore* gSettings = nullptr;

void put(FuzzedDataProvider& in, const std::string& key) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(gSave->handle(),
                       "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)", -1, &s,
                       nullptr);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, in.ConsumeIntegralInRange<int>(-1, 4));
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: sqlite3_bind_int64(s, 3, in.ConsumeIntegral<std::int64_t>()); break;
        case 1: sqlite3_bind_double(s, 3, in.ConsumeFloatingPoint<double>()); break;
        case 2: {
            const std::string t = in.ConsumeRandomLengthString(96);
            sqlite3_bind_text(s, 3, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case 3: {
            const std::string b = in.ConsumeRandomLengthString(16);
            sqlite3_bind_blob(s, 3, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: sqlite3_bind_null(s, 3);
    }
    sqlite3_step(s);
    sqlite3_finalize(s);
}

bool oneOf(float v, float a, float b) {
    return v == a || v == b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    gSave = new engine::Database();
    gSave->open(":memory:");
    gSettings = new engine::SettingsStore(*gSave);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    sqlite3_exec(gSave->handle(), "DELETE FROM settings", nullptr, nullptr, nullptr);
    const std::string keys[] = {kSoundSetting,
                                kMusicSetting,
                                kEffectsSetting,
                                StoreEngine::kNotNewUser,
                                StoreEngine::worldCompletedShown(in.ConsumeIntegralInRange<int>(1, 5)),
                                StoreEngine::kTotalKills,
                                kHighScoreKey,
                                ServerSecret::kSettingsKey};
    for (const std::string& key : keys)
        if (in.ConsumeBool()) put(in, key);
    engine::SettingsStore& settings = *gSettings;

    engine::RecordingAudioEngine audio;
    applySoundSetting(settings, audio);
    if (!oneOf(audio.getEffectsVolume(), 0.0f, kEffectsVolume) ||
        !oneOf(audio.getBackgroundMusicVolume(), 0.0f, kMusicVolume))
        __builtin_trap();
    for (const std::string& key : keys) (void)settings.getBoolForKey(key);

    const long long before = settings.getIntegerForKey(StoreEngine::kTotalKills, 0);
    const int kills = in.ConsumeIntegralInRange<int>(-5, 100000);
    settings.addToInteger(StoreEngine::kTotalKills, kills);
    const long long after = settings.getIntegerForKey(StoreEngine::kTotalKills, 0);
    if (after != std::clamp<long long>(before + kills, INT_MIN, INT_MAX)) __builtin_trap();

    const int best = settings.getIntegerForKey(kHighScoreKey, 0);
    const int payout = in.ConsumeIntegralInRange<int>(0, 100000);
    recordHighScore(payout, settings);
    if (settings.getIntegerForKey(kHighScoreKey, 0) < std::max(best, payout)) __builtin_trap();

    ServerSecret secret(settings, "http://127.0.0.1:9");
    if (!secret.get().empty() && !ServerSecret::isSecretForm(secret.get())) __builtin_trap();
    for (const std::string& line : secret.headers())
        if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    return 0;
}
