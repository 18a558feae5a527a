#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SqlDatabase.h"

namespace profile_server {

struct LeaderboardEntry {
    long long rank = 0;
    std::string publicId;
    std::string userName;
    long long score = 0;
};

struct LeaderboardPage {
    long long total = 0;
    std::vector<LeaderboardEntry> entries;
    // Where the next page starts ("after"), empty when this one reached the end.
    std::string next;
};

// A game's board, best score first (equal scores: whoever got there first; then the public id), in
// pages by key: a page after a "next" is a seek on the board's index, and a page at an offset starts
// from the rank mark nearest below it, so a deep page costs what the first does. The marks are a
// cache of every kRankStride-th key, made again when they are ten seconds old (or twenty times as
// old as their making took): a deep page may be that far behind the board.
class Leaderboard {
public:
    explicit Leaderboard(SqlDatabase& db) : db_(db) {}

    enum class Error { None, BadCursor, Database };
    // A page from `offset`, or after `cursor` (a page's "next") when one is given. Null with `error`
    // set (and `databaseError` for the log) when there is none.
    std::optional<LeaderboardPage> page(const std::string& gameId, long long offset, long long limit,
                                        const std::string* cursor, Error& error, std::string& databaseError);

    static constexpr long long kRankStride = 512;

private:
    struct RankKey {
        long long negScore = 0;
        long long achievedAt = 0;
        std::string publicId;
    };
    struct RankMarks {
        std::vector<RankKey> keys;  // keys[i]: the row at index (i + 1) * kRankStride - 1
        std::chrono::steady_clock::time_point builtAt;
        std::chrono::steady_clock::duration buildTime{};
    };
    std::shared_ptr<const RankMarks> rankMarks(const std::string& gameId, std::string& error);
    std::shared_ptr<const RankMarks> buildRankMarks(const std::string& gameId, std::string& error);

    SqlDatabase& db_;
    std::mutex marksMutex_;
    std::map<std::string, std::shared_ptr<const RankMarks>> marks_;
    std::map<std::string, std::shared_ptr<std::mutex>> building_;
};

}  // namespace profile_server
