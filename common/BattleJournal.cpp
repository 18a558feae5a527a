#include "common/BattleJournal.h"

#include "engine/base/Log.h"

bool BattleJournal::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) engine::log("BattleJournal: cannot open %s", path.c_str());
    return file_ != nullptr;
}

void BattleJournal::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::string BattleJournal::toJson(const Entry& e) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"world\":%d,\"level\":%d,\"won\":%s,\"frames\":%d,\"wall\":%.1f,\"progress\":%.1f,"
                  "\"coinsBefore\":%d,"
                  "\"coinsAfter\":%d,\"goldBefore\":%d,\"goldAfter\":%d,\"powerUps\":%d,\"shots\":%d,"
                  "\"upgrades\":{",
                  e.world, e.level, e.won ? "true" : "false", e.frames, static_cast<double>(e.wallPercent),
                  static_cast<double>(e.progress), e.coinsBefore, e.coinsAfter, e.goldBefore, e.goldAfter,
                  e.powerUps, e.shots);
    std::string json = text;
    for (int i = 0; i < e.upgradeCount; ++i) {
        const Entry::Upgrade& u = e.upgrades[static_cast<std::size_t>(i)];
        std::snprintf(text, sizeof text, "%s\"%s\":%d", i ? "," : "", u.name ? u.name : "", u.index);
        json += text;
    }
    // The play's clock and where the battle broke follow the upgrades.
    std::snprintf(text, sizeof text, "},\"at\":%lld,\"wave\":%d,\"boss\":%s,\"blows\":{", e.at, e.wave,
                  e.bossOut ? "true" : "false");
    json += text;
    bool first = true;
    for (int t = 0; t < kEnemyTypes; ++t) {
        const float taken = e.wallTakenBy[static_cast<std::size_t>(t)];
        if (taken <= 0) continue;
        std::snprintf(text, sizeof text, "%s\"%d\":%.1f", first ? "" : ",", t + 1,
                      static_cast<double>(taken));
        json += text;
        first = false;
    }
    return json + "}}";
}

void BattleJournal::line(const std::string& text) {
    if (!file_) return;
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    // A run may be killed at its time limit: what was played is on disk by then.
    std::fflush(file_);
}

void BattleJournal::record(const Entry& e) {
    ++battles_;
    last_ = e;
    if (e.won) lastVictories_[e.world * 10 + e.level] = e;
    // Tries count at a level until it is first won, whatever other levels were played between (a
    // player who goes back to earn at a won level comes back to the same count).
    const int at = (e.world - 1) * kLevelsPerWorld + (e.level - 1);
    const bool counted = at >= 0 && at < static_cast<int>(lostAt_.size());
    int triesHere = 0;
    if (counted && !wonAt_[static_cast<std::size_t>(at)]) {
        if (e.won)
            wonAt_[static_cast<std::size_t>(at)] = true;
        else
            triesHere = ++lostAt_[static_cast<std::size_t>(at)];
    }
    line(toJson(e));
    if (!stopReason_.empty()) return;
    if (e.won && e.world == lastWorld_ && e.level == lastLevel_)
        stopReason_ = "campaign completed";
    else if (!e.won && patience_ > 0 && triesHere >= patience_)
        stopReason_ = "gave up";
    else if (battleLimit_ > 0 && battles_ >= battleLimit_)
        stopReason_ = "battle limit";
    if (!stopReason_.empty()) line("{\"stop\":\"" + stopReason_ + "\"}");
}
