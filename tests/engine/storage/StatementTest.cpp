/*
 * These tests run SQL through Statement against a real database file in a temporary folder. SetUp
 * opens the connection and creates the notes table before each test, so every test starts with no
 * rows. The tests write through statements of their own and then read the whole table back through
 * notes().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"
#include "engine/testing/TempFolder.h"

using engine::Database;
using engine::Statement;
using engine::TempFolder;

namespace {

class StatementTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db_.open(folder_.file("save.db")));
        ASSERT_TRUE(Statement(db_, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)").run());
    }
    // Turns a null column into the marker "<null>", since as plain text a null and an empty string
    // could not be told apart.
    std::vector<std::string> notes() {
        std::vector<std::string> out;
        Statement s(db_, "SELECT text FROM notes ORDER BY id");
        while (s.step()) out.push_back(s.columnIsNull(0) ? "<null>" : s.columnText(0));
        return out;
    }

    TempFolder folder_;
    Database db_;
};

TEST_F(StatementTest, ANullBoundIsANullRead) {
    Statement insert(db_, "INSERT INTO notes (id, text) VALUES (?1, ?2)");
    insert.bindInt(1, 1).bindNull(2);
    ASSERT_TRUE(insert.run());
    Statement empty(db_, "INSERT INTO notes (id, text) VALUES (2, '')");
    ASSERT_TRUE(empty.run());
    EXPECT_EQ(notes(), (std::vector<std::string>{"<null>", ""})) << "null is not the empty text";
}

TEST_F(StatementTest, AResetStatementRunsAgainWithNewBindingsEvenAfterAFailure) {
    engine::LogCapture logs;
    Statement insert(db_, "INSERT INTO notes (id, text) VALUES (?1, ?2)");
    insert.bindInt(1, 1).bindText(2, "first");
    ASSERT_TRUE(insert.run());
    insert.reset();
    // Id 1 is already in the table, so this second run breaks the primary key and leaves the
    // statement in its failed state until reset().
    insert.bindInt(1, 1).bindText(2, "same id");
    EXPECT_FALSE(insert.run()) << "the id is taken";
    EXPECT_FALSE(insert.ok());
    EXPECT_TRUE(logs.containsSubstring("UNIQUE constraint failed")) << "logged with the statement";
    insert.reset();
    EXPECT_TRUE(insert.ok());
    EXPECT_TRUE(insert.errorMessage().empty());
    insert.bindInt(1, 2);  // the text was cleared with the bindings
    ASSERT_TRUE(insert.run());
    EXPECT_EQ(notes(), (std::vector<std::string>{"first", "<null>"}));
}

}  // namespace
