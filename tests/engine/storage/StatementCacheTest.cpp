// The connection keeps prepared statements for reuse, keyed by where their text lives; whatever it
// keeps, every Statement must behave as a freshly prepared one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"
#include "engine/testing/TempFolder.h"

using engine::Database;
using engine::SettingsStore;
using engine::Statement;
using engine::TempFolder;
using engine::Transaction;

namespace {

constexpr const char* kReadValue = "SELECT v FROM numbers ORDER BY v";

void makeNumbers(Database& db, std::initializer_list<int> values) {
    ASSERT_TRUE(Statement(db, "CREATE TABLE IF NOT EXISTS numbers (v INTEGER)").run());
    for (int v : values) {
        Statement s(db, "INSERT INTO numbers (v) VALUES (?1)");
        s.bindInt(1, v);
        ASSERT_TRUE(s.run());
    }
}

std::vector<int> readAll(Database& db) {
    std::vector<int> out;
    Statement s(db, kReadValue);
    while (s.step()) out.push_back(s.columnInt(0));
    return out;
}

int selectNumber(Database& db, const char* sql) {
    Statement s(db, sql);
    return s.step() ? s.columnInt(0) : -1;
}

}  // namespace

TEST(StatementCache, TheSameAddressWithOtherTextRunsTheNewText) {
    Database db;
    ASSERT_TRUE(db.open(":memory:"));
    char sql[32];
    std::snprintf(sql, sizeof sql, "SELECT 1");
    EXPECT_EQ(selectNumber(db, sql), 1);
    std::snprintf(sql, sizeof sql, "SELECT 2");
    EXPECT_EQ(selectNumber(db, sql), 2);
    EXPECT_EQ(selectNumber(db, "SELECT 3"), 3);
}

TEST(StatementCache, TwoLiveStatementsOfOneTextStepApart) {
    Database db;
    ASSERT_TRUE(db.open(":memory:"));
    makeNumbers(db, {1, 2, 3});
    std::vector<int> outer;
    Statement s(db, kReadValue);
    while (s.step() && outer.size() < 10) {
        outer.push_back(s.columnInt(0));
        EXPECT_EQ(readAll(db), (std::vector<int>{1, 2, 3}));  // the same text, while the first is mid-way
    }
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 3}));
}

TEST(StatementCache, MoreTextsThanItKeepsAllAnswerRight) {
    Database db;
    ASSERT_TRUE(db.open(":memory:"));
    std::vector<std::string> texts;
    for (int i = 0; i < 2 * Database::kCachedStatements + 5; ++i)
        texts.push_back("SELECT " + std::to_string(i));
    for (int round = 0; round < 3; ++round) {
        // Forwards, then a few of the first again, so that kept and evicted ones alternate.
        for (std::size_t i = 0; i < texts.size(); ++i)
            ASSERT_EQ(selectNumber(db, texts[i].c_str()), static_cast<int>(i)) << "round " << round;
        for (std::size_t i = 0; i < 4; ++i)
            ASSERT_EQ(selectNumber(db, texts[i].c_str()), static_cast<int>(i));
    }
}

TEST(StatementCache, AReusedStatementStartsWithoutTheLastBindings) {
    Database db;
    ASSERT_TRUE(db.open(":memory:"));
    static constexpr const char* kEcho = "SELECT ?1";
    {
        Statement s(db, kEcho);
        s.bindInt(1, 5);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.columnInt(0), 5);
    }
    Statement again(db, kEcho);
    ASSERT_TRUE(again.step());
    EXPECT_TRUE(again.columnIsNull(0));
}

TEST(StatementCache, NothingKeptStaysBusyOnceItsStatementEnds) {
    TempFolder dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file("save.db")));
    makeNumbers(db, {1, 2, 3});
    {
        Statement s(db, kReadValue);
        ASSERT_TRUE(s.step());  // one row of three: a read still open while it lives
    }
    SettingsStore settings(db);
    settings.setIntegerForKey("k", 1);
    EXPECT_EQ(settings.getIntegerForKey("k", 0), 1);
    int kept = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s;
         s = sqlite3_next_stmt(db.handle(), s)) {
        ++kept;
        EXPECT_FALSE(sqlite3_stmt_busy(s)) << sqlite3_sql(s);
    }
    EXPECT_GT(kept, 0);
    EXPECT_TRUE(sqlite3_get_autocommit(db.handle()));
    // Another connection can empty the journal, which no open read of ours would allow.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("save.db").c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
}

TEST(StatementCache, AReopenedConnectionReadsItsOwnFileEvenWithAStatementStillAlive) {
    TempFolder dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file("a.db")));
    makeNumbers(db, {1});
    ASSERT_EQ(readAll(db), (std::vector<int>{1}));
    {
        Statement alive(db, kReadValue);
        ASSERT_TRUE(alive.step());
        ASSERT_TRUE(db.open(dir.file("b.db")));  // the live one belongs to the old connection
        makeNumbers(db, {2});
        EXPECT_EQ(readAll(db), (std::vector<int>{2}));
    }
    EXPECT_EQ(readAll(db), (std::vector<int>{2}));
    db.close();
    ASSERT_TRUE(db.open(dir.file("a.db")));
    EXPECT_EQ(readAll(db), (std::vector<int>{1}));
}

// Savepoints are named by depth, deeper than the names made ahead of time too; every level commits
// but one, whose changes and everything inside it go.
TEST(StatementCache, DeeplyNestedTransactionsKeepAndDropTheirOwnLevels) {
    Database db;
    ASSERT_TRUE(db.open(":memory:"));
    SettingsStore settings(db);
    constexpr int kLevels = 24, kDropped = 19;
    auto nest = [&](auto& self, int level) -> void {
        if (level == kLevels) return;
        Transaction t(db);
        ASSERT_TRUE(t.ok()) << "level " << level;
        settings.setIntegerForKey("level" + std::to_string(level), level + 1);
        self(self, level + 1);
        if (level != kDropped) {
            EXPECT_TRUE(t.commit()) << "level " << level;
        }
    };
    nest(nest, 0);
    EXPECT_EQ(db.transactionDepth(), 0);
    for (int level = 0; level < kLevels; ++level) {
        EXPECT_EQ(settings.getIntegerForKey("level" + std::to_string(level), 0),
                  level < kDropped ? level + 1 : 0)
            << "level " << level;
    }
}
