// Leaderboard pages by key: every offset, deep or not, and every page a "next" leads to, hold the
// rows a plain ORDER BY ... OFFSET gives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProfileStore.h"
#include "SqliteDatabase.h"

namespace {

namespace fs = std::filesystem;

// The script in SetUp spells this id out as a literal, so the two must change together; otherwise
// the queries find no rows.
constexpr const char* kGame = "0000000000000000000b0a7d";

class LeaderboardPagesTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kobar-board-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::string error;
        db_ = profile_server::SqliteDatabase::open((dir_ / "profiles.db").string(), 2, error);
        ASSERT_TRUE(db_) << error;
        store_ = std::make_unique<profile_server::ProfileStore>(*db_);
        ASSERT_TRUE(store_->prepare(error)) << error;
        // 3,000 players on 50 distinct scores and 7 distinct times: long runs of ties, which only
        // the public id orders.
        profile_server::SqlLease s = db_->write();
        // 3001 is prime, so i * 7919 % 3001 gives 3,000 different public ids in scattered order:
        // 1917 for player 1, 833 for player 2. Score and time repeat every 350 players, so each
        // pair of them is shared by 8 or 9 rows. The games row carries the same count, 3000, as
        // the users inserted.
        ASSERT_TRUE(s->runScript(R"sql(
            BEGIN;
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
            INSERT INTO users (id, public_id, game_id, user_name, created_at)
              SELECT printf('%024x', i), printf('%024x', (i * 7919) % 3001), '0000000000000000000b0a7d',
                     'P' || i, 0 FROM n;
            INSERT INTO scores (game_id, user_id, public_id, score, neg_score, achieved_at)
              SELECT game_id, id, public_id, (CAST(substr(user_name, 2) AS INTEGER) * 31) % 50,
                     -((CAST(substr(user_name, 2) AS INTEGER) * 31) % 50), CAST(substr(user_name, 2) AS INTEGER) % 7
              FROM users;
            INSERT INTO games (game_id, players) VALUES ('0000000000000000000b0a7d', 3000);
            COMMIT;)sql")
                        .ok());
    }
    void TearDown() override {
        // Reverse order of creation: the store was built on the database, and the database lies in
        // the directory.
        store_.reset();
        db_.reset();
        fs::remove_all(dir_);
    }

    // The public ids of a page, as the plain query gives them.
    std::vector<std::string> reference(long long offset, long long limit) {
        profile_server::SqlLease s = db_->read();
        // The public id makes this a total order, so there is one right answer for each page and
        // the lists can be compared exactly.
        const profile_server::SqlResult r = s->run(
            "SELECT public_id FROM scores WHERE game_id = $1 ORDER BY score DESC, achieved_at, public_id "
            "LIMIT $2 OFFSET $3",
            {kGame, limit, offset});
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < r.rows.size(); ++i) ids.push_back(r.text(i, 0));
        return ids;
    }
    static std::vector<std::string> ids(const profile_server::LeaderboardPage& page) {
        std::vector<std::string> out;
        for (const auto& e : page.entries) out.push_back(e.publicId);
        return out;
    }

    fs::path dir_;
    std::unique_ptr<profile_server::SqliteDatabase> db_;
    std::unique_ptr<profile_server::ProfileStore> store_;
};

TEST_F(LeaderboardPagesTest, EveryOffsetHoldsTheRowsOfAPlainOffsetQuery) {
    using profile_server::Leaderboard;
    // The offsets sit on and around multiples of the stride, and the page from 2 * stride - 3
    // crosses one. Offset 2990 gives the last full page, 2999 a single row, 3000 and 5000 none.
    const long long stride = Leaderboard::kRankStride;
    for (long long offset : {0LL, 1LL, stride - 1, stride, stride + 1, 2 * stride - 3, 2 * stride, 2500LL,
                             2990LL, 2999LL, 3000LL, 5000LL}) {
        profile_server::StoreError error = profile_server::StoreError::None;
        const auto page = store_->leaderboard(kGame, offset, 10, nullptr, error);
        ASSERT_TRUE(page) << offset;
        EXPECT_EQ(ids(*page), reference(offset, 10)) << "offset " << offset;
        EXPECT_EQ(page->total, 3000);
        for (std::size_t i = 0; i < page->entries.size(); ++i) {
            // Ranks start at 1: offset 2990 with i = 9 is rank 3000.
            EXPECT_EQ(page->entries[i].rank, offset + static_cast<long long>(i) + 1);
        }
    }
}

TEST_F(LeaderboardPagesTest, FollowingNextWalksTheWholeBoardInOrder) {
    std::vector<std::string> walked;
    std::string cursor;
    long long rank = 0;
    // Pages of 97 need 31 rounds for 3,000 rows, the last holding 90. The bound of 100 ends the
    // test if a cursor ever stopped advancing.
    for (int pages = 0; pages < 100; ++pages) {
        profile_server::StoreError error = profile_server::StoreError::None;
        // The first page ends 37 rows into the 60 that share score 48, inside a run equal in score
        // and time, so the cursor must carry the public id's order too.
        const auto page = store_->leaderboard(kGame, 0, 97, cursor.empty() ? nullptr : &cursor, error);
        ASSERT_TRUE(page);
        for (const auto& e : page->entries) {
            // Counted across pages, so a page reached by cursor must go on from the rank before it
            // although the offset passed is 0.
            EXPECT_EQ(e.rank, ++rank);
            walked.push_back(e.publicId);
        }
        if (page->next.empty()) break;
        cursor = page->next;
    }
    // A row repeated or skipped at a page edge shows up here.
    EXPECT_EQ(walked, reference(0, 3000));
}

}  // namespace
