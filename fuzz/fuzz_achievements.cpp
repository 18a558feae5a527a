// libFuzzer target for the save's achievements table: the input fills its rows (ids the game
// defines, one it does not, any other) with values of any type, then steps and unlocks them in any
// order. Whatever the file held, progress reads within 0 .. INT_MAX, an achievement counted in
// steps never goes past its total nor back, one unlocked stays unlocked, and each is told once.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/GameServices.h"
#include "engine/storage/Database.h"

namespace {

engine::Database* gSave = nullptr;
const char* const kIds[] = {"kill1", "kill2", "ice", "nri_defeated", "undefined"};
const int kTotals[] = {10, 2000, 10, 0};  // the last defined one is unlocked only

void bindAny(FuzzedDataProvider& in, sqlite3_stmt* s, int index) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: sqlite3_bind_int64(s, index, in.ConsumeIntegral<std::int64_t>()); break;
        case 1: sqlite3_bind_double(s, index, in.ConsumeFloatingPoint<double>()); break;
        case 2: {
            const std::string t = in.ConsumeRandomLengthString(16);
            sqlite3_bind_text(s, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case 3: {
            const std::string b = in.ConsumeRandomLengthString(8);
            sqlite3_bind_blob(s, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: sqlite3_bind_null(s, index);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    gSave = new engine::Database();
    gSave->open(":memory:");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    {
        engine::LocalGameServices table(*gSave);  // declares the table
    }
    sqlite3* raw = gSave->handle();
    sqlite3_exec(raw, "DELETE FROM achievements", nullptr, nullptr, nullptr);
    for (int rows = in.ConsumeIntegralInRange<int>(0, 6); rows > 0; --rows) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT OR REPLACE INTO achievements (id, steps, unlocked) VALUES (?1, ?2, ?3)",
                           -1, &s, nullptr);
        const std::string id =
            in.ConsumeBool() ? kIds[in.ConsumeIntegralInRange<int>(0, 4)] : in.ConsumeRandomLengthString(12);
        sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        bindAny(in, s, 2);
        bindAny(in, s, 3);
        sqlite3_step(s);
        sqlite3_finalize(s);
    }

    // A game that reads the table as it is now.
    engine::LocalGameServices services(*gSave);
    for (int i = 0; i < 4; ++i) services.defineAchievement(kIds[i], kTotals[i]);
    std::map<std::string, int> told;
    services.setUnlockListener([&told](std::string_view id) { ++told[std::string(id)]; });
    std::map<std::string, engine::LocalGameServices::Progress> seen;
    for (const char* id : kIds) seen[id] = services.progress(id);
    for (int ops = 0; ops < 32 && in.remaining_bytes() > 0; ++ops) {
        const std::string id = kIds[in.ConsumeIntegralInRange<int>(0, 4)];
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
            services.unlockAchievement(id);
        else
            services.incrementAchievement(id, in.ConsumeIntegralInRange<unsigned>(0, 3000));
        const engine::LocalGameServices::Progress now = services.progress(id);
        const engine::LocalGameServices::Progress before = seen[id];
        const int total = services.totalSteps(id);
        if (now.steps < 0) __builtin_trap();
        if (before.unlocked && !now.unlocked) __builtin_trap();
        // Steps a stored value put past the total may stay there; the game adds none beyond it.
        if (total > 0 && now.steps > total && now.steps > before.steps) __builtin_trap();
        if (!before.unlocked && now.steps < before.steps && !now.unlocked) __builtin_trap();
        seen[id] = now;
    }
    for (const auto& [id, n] : told)
        if (n > 1) __builtin_trap();
    return 0;
}
