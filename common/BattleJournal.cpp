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
    if (e.world == triesWorld_ && e.level == triesLevel_) {
        ++triesHere_;
    } else {
        triesWorld_ = e.world;
        triesLevel_ = e.level;
        triesHere_ = 1;
    }
    line(toJson(e));
    if (!stopReason_.empty()) return;
    if (e.won && e.world == lastWorld_ && e.level == lastLevel_)
        stopReason_ = "campaign completed";
    else if (!e.won && patience_ > 0 && triesHere_ >= patience_)
        stopReason_ = "gave up";
    else if (battleLimit_ > 0 && battles_ >= battleLimit_)
        stopReason_ = "battle limit";
    if (!stopReason_.empty()) line("{\"stop\":\"" + stopReason_ + "\"}");
}
