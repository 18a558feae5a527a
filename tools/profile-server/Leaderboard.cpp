/*
 * Reads one game's board in pages, seeking to a key instead of counting rows from the top. page()
 * first settles the start: a cursor names the row just before the page, while an offset of a
 * stride or more goes through rankMarks(), which keeps a cached list of every 512th key per game
 * and has buildRankMarks() make it when absent or stale. Either way the start becomes a key and a
 * number of rows to skip, and one of two queries fetches the rows. Threads share the marks:
 * marksMutex_ guards both maps and is not held during a query, and a mutex per game keeps two
 * threads from marking the same board at once.
 */
#include "Leaderboard.h"

#include <charconv>
#include <string_view>

namespace profile_server {
namespace {

// The board's order: best score first; equal scores, whoever got there first; then the public id.
constexpr const char* kPageFromStart =
    "SELECT s.public_id, u.user_name, s.score, s.neg_score, s.achieved_at FROM "
    "(SELECT user_id, public_id, score, neg_score, achieved_at FROM scores WHERE game_id = $1 "
    "ORDER BY neg_score, achieved_at, public_id LIMIT $2 OFFSET $3) s "
    "JOIN users u ON u.id = s.user_id ORDER BY s.neg_score, s.achieved_at, s.public_id";
// The comparison is strict, so the row that owns the key is not repeated. It works as one row
// comparison because all three columns ascend, which is what neg_score is for. The limit applies
// before the join, so names are looked up for this page only, and the outer ORDER BY is needed
// because a join promises no order.
constexpr const char* kPageAfterKey =
    "SELECT s.public_id, u.user_name, s.score, s.neg_score, s.achieved_at FROM "
    "(SELECT user_id, public_id, score, neg_score, achieved_at FROM scores WHERE game_id = $1 "
    "AND (neg_score, achieved_at, public_id) > ($4, $5, $6) "
    "ORDER BY neg_score, achieved_at, public_id LIMIT $2 OFFSET $3) s "
    "JOIN users u ON u.id = s.user_id ORDER BY s.neg_score, s.achieved_at, s.public_id";
// The window must order by the same three columns as the page queries, or a mark would stand for a
// different rank than the page counts from.
constexpr const char* kRankMarks =
    "SELECT neg_score, achieved_at, public_id FROM (SELECT neg_score, achieved_at, public_id, "
    "row_number() OVER (ORDER BY neg_score, achieved_at, public_id) AS n FROM scores WHERE game_id = $1) "
    "ranked WHERE n % 512 = 0 ORDER BY n";
static_assert(Leaderboard::kRankStride == 512, "kRankMarks spells the stride out");

// Takes the whole text or nothing: "12x" stops short of the end, "+12" and " 12" fail at once, and
// a value too large for long long is refused. A minus sign passes, which a cursor's negScore
// needs.
std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::shared_ptr<const Leaderboard::RankMarks> Leaderboard::buildRankMarks(const std::string& gameId,
                                                                          std::string& error) {
    // The clock starts before the lease, so time spent waiting for a free session counts into
    // buildTime and makes the marks last longer.
    const auto started = std::chrono::steady_clock::now();
    SqlLease s = db_.readMayLag();
    const SqlResult r = s->run(kRankMarks, {gameId});
    if (!r.ok()) {
        error = r.error;
        return nullptr;
    }
    auto marks = std::make_shared<RankMarks>();
    marks->keys.reserve(r.rows.size());
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        marks->keys.push_back(RankKey{r.integer(i, 0), r.integer(i, 1), r.text(i, 2)});
    }
    marks->builtAt = std::chrono::steady_clock::now();
    marks->buildTime = marks->builtAt - started;
    return marks;
}

std::shared_ptr<const Leaderboard::RankMarks> Leaderboard::rankMarks(const std::string& gameId,
                                                                     std::string& error) {
    std::shared_ptr<const RankMarks> current;
    std::shared_ptr<std::mutex> building;
    {
        std::lock_guard<std::mutex> lock(marksMutex_);
        auto found = marks_.find(gameId);
        if (found != marks_.end()) current = found->second;
        // Copied out as a shared_ptr so that it can be locked after marksMutex_ is released;
        // waiting for a build under marksMutex_ would hold up every other game.
        auto& b = building_[gameId];
        if (!b) b = std::make_shared<std::mutex>();
        building = b;
    }
    // Marks older than this are made again; a board that takes long to mark is marked less often.
    const auto now = std::chrono::steady_clock::now();
    // Marks that took 2 s to make serve for 40 s; ones that took 0.1 s would last 2 s, so the
    // floor of 10 s applies.
    const bool stale =
        current && now - current->builtAt > std::max<std::chrono::steady_clock::duration>(
                                                std::chrono::seconds(10), current->buildTime * 20);
    if (current && !stale) return current;
    std::unique_lock<std::mutex> guard(*building, std::defer_lock);
    if (current) {
        // Someone is making them again already: the old ones serve meanwhile.
        if (!guard.try_lock()) return current;
    } else {
        // With nothing old to serve, the caller has to wait. Whoever held the lock before may have
        // stored the marks meanwhile, hence the second look; if that build failed, this thread
        // tries itself.
        guard.lock();
        std::lock_guard<std::mutex> lock(marksMutex_);
        auto found = marks_.find(gameId);
        if (found != marks_.end()) return found->second;
    }
    std::shared_ptr<const RankMarks> fresh = buildRankMarks(gameId, error);
    // After a failed rebuild the old marks go on serving although `error` is set, so callers test
    // the pointer. It is null only when there were no marks before.
    if (!fresh) return current;
    std::lock_guard<std::mutex> lock(marksMutex_);
    marks_[gameId] = fresh;
    return fresh;
}

std::optional<LeaderboardPage> Leaderboard::page(const std::string& gameId, long long offset, long long limit,
                                                 const std::string* cursor, Error& error,
                                                 std::string& databaseError) {
    // Set up front so that a failing query below only has to fill databaseError; the other
    // outcomes overwrite it.
    error = Error::Database;
    LeaderboardPage page;
    std::optional<RankKey> after;
    long long skip = offset;
    long long rank = offset;
    if (cursor) {
        // "rank.negScore.achievedAt.publicId", as a page's "next" gave it.
        std::string_view c = *cursor;
        std::vector<std::string_view> parts;
        // Splits at the first three dots only, and the rest is the public id. "700.-50.1000.ab"
        // gives rank 700, negScore -50, achievedAt 1000 and id "ab".
        for (std::size_t at; (at = c.find('.')) != std::string_view::npos && parts.size() < 3;) {
            parts.push_back(c.substr(0, at));
            c.remove_prefix(at + 1);
        }
        parts.push_back(c);
        std::optional<long long> r, n, a;
        if (parts.size() == 4) {
            r = wholeNumber(parts[0]);
            n = wholeNumber(parts[1]);
            a = wholeNumber(parts[2]);
        }
        if (!r || !n || !a || *r < 0 || parts[3].size() > 64) {
            error = Error::BadCursor;
            return std::nullopt;
        }
        // The key is only a position to compare with, so the page still starts in the right place
        // if that row has since moved. The rank has to travel in the cursor because a seek does
        // not tell how many rows came before.
        after = RankKey{*n, *a, std::string(parts[3])};
        skip = 0;
        rank = *r;
    }
    {
        // Handed back before the marks are made: making them takes a session of its own.
        SqlLease s = db_.readMayLag();
        const SqlResult total = s->run("SELECT players FROM games WHERE game_id = $1", {gameId});
        if (!total.ok()) {
            databaseError = total.error;
            return std::nullopt;
        }
        page.total = total.empty() ? 0 : total.integer(0, 0);
    }
    // Past the end there is nothing to mark: only boards as long as the offset are ever marked.
    if (!cursor && offset >= page.total) skip = -1;
    if (!cursor && skip >= kRankStride) {
        std::shared_ptr<const RankMarks> marks = rankMarks(gameId, databaseError);
        if (!marks) return std::nullopt;
        // Offset 1300 gives mark 2, so the seek starts after keys[1], the row of rank 1024, and
        // skips 276 rows; the first entry then gets rank 1301.
        long long mark = offset / kRankStride;
        // The marks can be older than the total and end before the offset. The last one is used
        // then and more rows are skipped: with 2 marks, offset 2000 skips 976.
        if (mark > static_cast<long long>(marks->keys.size()))
            mark = static_cast<long long>(marks->keys.size());
        skip = offset - mark * kRankStride;
        if (mark > 0) after = marks->keys[static_cast<std::size_t>(mark - 1)];
        // Past the last mark by more than a few strides: past the end of the board as it was marked.
        if (skip > 4 * kRankStride) skip = -1;
    }
    if (skip >= 0) {
        SqlLease s = db_.readMayLag();
        const SqlResult rows = after ? s->run(kPageAfterKey, {gameId, limit, skip, after->negScore,
                                                              after->achievedAt, after->publicId})
                                     : s->run(kPageFromStart, {gameId, limit, skip});
        if (!rows.ok()) {
            databaseError = rows.error;
            return std::nullopt;
        }
        for (std::size_t i = 0; i < rows.rows.size(); ++i) {
            page.entries.push_back(
                LeaderboardEntry{++rank, rows.text(i, 0), rows.text(i, 1), rows.integer(i, 2)});
        }
        // A full page gets a "next" even when the board ends exactly there; the page after it is
        // then empty and has none. The limit must be at least 1, so that a last row exists here.
        if (static_cast<long long>(rows.rows.size()) == limit) {
            const std::size_t last = rows.rows.size() - 1;
            page.next = std::to_string(rank) + "." + rows.text(last, 3) + "." + rows.text(last, 4) + "." +
                        rows.text(last, 0);
        }
    }
    error = Error::None;
    return page;
}

}  // namespace profile_server
