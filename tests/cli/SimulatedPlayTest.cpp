// The game playing itself as a simulated person, from the command line, as the balance tool runs it.
#include <gtest/gtest.h>

#include <string>

#include "support/Files.h"

namespace {

using engine::test::runCommand;

class SimulatedPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::test::writeFile(dir / "offline.json", "{\"profileServerBaseUrl\": \"offline:\"}\n");
    }
    engine::test::CommandResult kobar(const std::string& args) {
        return runCommand(std::string(KOBAR_BINARY_DIR) + "/kobar --headless --config " +
                          (dir / "offline.json").string() + " " + args + " 2>&1");
    }
    // One battle at a level from a fresh save; its journal.
    std::string oneBattle(const std::string& name, const std::string& player, int seed) {
        const auto log = dir / (name + ".jsonl");
        engine::test::CommandResult r =
            kobar("--start battle --player " + player + " --seed " + std::to_string(seed) +
                  " --level 2-3 --battles 1 " + "--frames 400000 --data-dir " + (dir / name).string() +
                  " --battle-log " + log.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0);
        return engine::test::readFile(log);
    }
    engine::test::ScratchDir dir;
};

TEST_F(SimulatedPlayTest, OneBattleAtAChosenLevelEndsTheRunAndTheSameSeedPlaysItAgain) {
    const std::string first = oneBattle("a", "regular", 5);
    EXPECT_EQ(first.rfind("{\"world\":2,\"level\":3,", 0), 0u) << first;
    EXPECT_NE(first.find("\"upgrades\":{\"arrow\":10,"), std::string::npos) << "a fresh save";
    EXPECT_NE(first.find("\n{\"stop\":\"battle limit\"}\n"), std::string::npos) << first;
    EXPECT_EQ(oneBattle("b", "regular", 5), first);
    EXPECT_NE(oneBattle("c", "regular", 6), first);
    EXPECT_NE(oneBattle("d", "regular:noise=5", 5), first);
}

// A campaign stops when the player gives up at a level; an endless one plays on, as a player who
// never gives up, until something else ends the run.
TEST_F(SimulatedPlayTest, AnEndlessCampaignNeverGivesUp) {
    auto stops = [&](const std::string& name, const std::string& endless) {
        const auto log = dir / (name + ".jsonl");
        engine::test::CommandResult r =
            kobar("--start battle --level 4-10 --player casual:patience=1 --campaign " + endless +
                  " --battles 2 --frames 400000 --data-dir " + (dir / name).string() + " --battle-log " +
                  log.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0);
        const std::string journal = engine::test::readFile(log);
        const std::size_t stop = journal.rfind("{\"stop\"");
        return stop == std::string::npos ? "no stop in:\n" + journal : journal.substr(stop);
    };
    EXPECT_EQ(stops("given-up", ""), "{\"stop\":\"gave up\"}\n");
    EXPECT_EQ(stops("endless", "--endless"), "{\"stop\":\"battle limit\"}\n");
}

TEST_F(SimulatedPlayTest, BadPlayersAndLevelsAreRefused) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--player pro", "--player: unknown player profile \"pro\""},
        {"--player casual:rate=-2", "--player: bad value \"-2\" for player parameter rate"},
        {"--level 5-1", "--level takes W-L, 1-1 to 4-10, not \"5-1\""},
        {"--level 1-11", "--level takes W-L"},
        {"--level 0-3", "--level takes W-L"},
        {"--level 3", "--level takes W-L"},
        {"--battles 0", "--battles takes a whole number from 1 to 1000000, not \"0\""},
        {"--seed -4", "--seed takes a whole number, not \"-4\""},
        {"--battle-log ''", "--battle-log takes a file to write"},
        {"--endless", "--endless goes with --campaign"},
    };
    for (const Case& c : cases) {
        engine::test::CommandResult r =
            kobar(std::string(c.args) + " --frames 1 --data-dir " + (dir / "data").string());
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    }
}

}  // namespace
