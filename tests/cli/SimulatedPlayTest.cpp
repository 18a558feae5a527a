// The game playing itself as a simulated person, from the command line, as the balance tool runs it.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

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
    std::string oneBattle(const std::string& name, const std::string& player, int seed,
                          const std::string& level = "2-3", int battles = 1, bool campaign = false,
                          const std::string& more = "") {
        const auto log = dir / (name + ".jsonl");
        engine::test::CommandResult r =
            kobar("--start battle --player " + player + " --seed " + std::to_string(seed) + " --level " +
                  level + " --battles " + std::to_string(battles) + (campaign ? " --campaign" : "") +
                  " --frames 400000 --data-dir " + (dir / name).string() + " --battle-log " + log.string() +
                  " " + more);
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
    // The whole journals are compared, so frames, shots and coins must repeat too, not just who
    // won.
    EXPECT_EQ(oneBattle("b", "regular", 5), first);
    EXPECT_NE(oneBattle("c", "regular", 6), first);
    // The seed is the one of the first run and only the noise differs, so the change in the
    // journal comes from the player.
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

// A returning player's upgrades: the battle is fought with them, and 1-4, lost without the second
// arrow, is won with it.
TEST_F(SimulatedPlayTest, ABattleBeginsWithTheUpgradesAsked) {
    const std::string without = oneBattle("without", "regular", 7, "1-4");
    EXPECT_NE(without.find("\"won\":false"), std::string::npos) << without;
    const std::string with = oneBattle("with", "regular", 7, "1-4", 1, false, "--upgrades arrow=20,wall=30");
    EXPECT_NE(with.find("\"won\":true"), std::string::npos) << with;
    EXPECT_NE(with.find("\"arrow\":20,\"fireball\":10,\"ice\":10,\"idol\":10,\"wall\":30"), std::string::npos)
        << with;
}

// A battle's line tells the play's clock, and a lost one where it broke: the wave under way and
// the wall's life each enemy type took, which together are at least the wall's whole life.
TEST_F(SimulatedPlayTest, ALineSaysWhenTheBattleEndedWhichWaveWasUnderWayAndWhoStruckTheWall) {
    std::istringstream lines(oneBattle("lost", "casual", 3, "1-4", 2, true));
    std::vector<rapidjson::Document> battles;
    for (std::string line; std::getline(lines, line);) {
        rapidjson::Document d;
        d.Parse(line.c_str());
        ASSERT_TRUE(d.IsObject()) << line;
        if (d.HasMember("world")) battles.push_back(std::move(d));
    }
    ASSERT_EQ(battles.size(), 2u);
    const rapidjson::Document& first = battles[0];
    ASSERT_FALSE(first["won"].GetBool()) << "a casual player loses 1-4 without upgrades";
    EXPECT_GE(first["wave"].GetInt(), 1);
    EXPECT_TRUE(first["boss"].IsBool());
    double taken = 0;
    for (auto m = first["blows"].MemberBegin(); m != first["blows"].MemberEnd(); ++m) {
        const int type = std::stoi(m->name.GetString());
        EXPECT_TRUE(type >= 1 && type <= 20) << type;
        taken += m->value.GetDouble();
    }
    EXPECT_GE(taken, 100) << "the first wall has 100 life, and it broke";
    // The clock runs through the fight and what comes between: the dialog, the landing page.
    const long long at1 = first["at"].GetInt64(), at2 = battles[1]["at"].GetInt64();
    EXPECT_GE(at1, first["frames"].GetInt());
    EXPECT_GT(at2 - at1, battles[1]["frames"].GetInt() + 60) << "at least a second between the battles";
}

// A player who replays goes back to the latest won level after a lost try, then tries again; the
// tries at the level still count towards its patience across the replays between them.
TEST_F(SimulatedPlayTest, APlayerWhoReplaysEarnsAtAWonLevelBetweenTries) {
    const std::string journal = oneBattle("replays", "regular:replays=1:patience=2", 7, "1-4", 10, true);
    std::vector<std::string> levels;  // "W-L won" or "W-L lost", battle by battle
    std::istringstream lines(journal);
    for (std::string line; std::getline(lines, line);) {
        rapidjson::Document d;
        if (d.Parse(line.c_str()).HasParseError() || !d.HasMember("world")) continue;
        levels.push_back(std::to_string(d["world"].GetInt()) + "-" + std::to_string(d["level"].GetInt()) +
                         (d["won"].GetBool() ? " won" : " lost"));
    }
    const std::vector<std::string> expected = {"1-4 lost", "1-3 won", "1-4 lost"};
    EXPECT_EQ(levels, expected) << journal;
    EXPECT_NE(journal.find(R"({"stop":"gave up"})"), std::string::npos) << journal;
}

// The assist mode, turned on by the player in the settings: 1-4, lost at full pace, is won with the
// enemies at three quarters of it.
TEST_F(SimulatedPlayTest, TheAssistModeIsASettingASimulatedPlayerTurnsOn) {
    EXPECT_NE(oneBattle("full", "regular", 7, "1-4").find("\"won\":false"), std::string::npos);
    EXPECT_NE(oneBattle("assisted", "regular:assist=75", 7, "1-4").find("\"won\":true"), std::string::npos);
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
        {"--upgrades arrow=90",
         "--upgrades takes THING=INDEX,... with things of the battle (arrow, fireball, ice, "
         "idol, wall)"},
        {"--upgrades arrow=25", "not \"arrow=25\""},
        {"--upgrades lightning=10", "not \"lightning=10\""},
        {"--upgrades arrow=20,", "not \"arrow=20,\""},
        {"--upgrades spear=20", "not \"spear=20\""},
        {"--advice-fd 2", "--advice-fd takes an open descriptor from 3 to 1024, not \"2\""},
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
