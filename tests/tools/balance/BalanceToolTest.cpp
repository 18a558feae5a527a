// kobar-balance as a designer runs it, on a run small enough for a test: the table agrees with the
// games it played, the picture is written, and the same seed writes the same report.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "support/Files.h"

namespace {

using engine::test::readFile;

engine::test::CommandResult balanceTool(const std::string& args) {
    return engine::test::runCommand(std::string(KOBAR_BINARY_DIR) + "/kobar-balance " + args + " 2>&1");
}

const std::string kTiny = "--profiles casual:patience=1,regular:patience=1 --runs 2 --levels 1-1,1-2";

TEST(BalanceToolTest, ATinyRunWritesATableThatAgreesWithItsGamesAndTheSameSeedWritesItAgain) {
    engine::test::ScratchDir dir;
    engine::test::CommandResult r = balanceTool(kTiny + " --jobs 4 --out " + (dir / "a").string());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string md = readFile(dir / "a/report.md");
    const std::string csv = readFile(dir / "a/runs.csv");
    EXPECT_NE(md.find("base seed 1, 2 runs per level and player"), std::string::npos) << md;
    EXPECT_NE(md.find("cores"), std::string::npos);
    EXPECT_NE(md.find("Commit `"), std::string::npos);

    // Wins per fresh level and player, as the games' own lines say.
    std::map<std::string, int> wins, games;
    std::istringstream rows(csv);
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "player,mode,level,run,seed,epoch,exit,battles,won,stop");
    int campaigns = 0;
    while (std::getline(rows, row)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(
            row, m, std::regex(R"(([^,]+),(fresh|campaign),([^,]*),\d,\d+,\d+,0,(\d+),(\d+),(.*))")))
            << row;
        if (m[2] == "campaign") {
            ++campaigns;
            EXPECT_EQ(m[6], "gave up") << "patience of one: the first loss ends it";
            continue;
        }
        EXPECT_EQ(m[4], "1");
        EXPECT_EQ(m[6], "battle limit");
        const std::string key = std::string(m[3]) + " | " + std::string(m[1]);
        wins[key] += std::stoi(m[5]);
        games[key] += 1;
    }
    EXPECT_EQ(campaigns, 4);
    ASSERT_EQ(games.size(), 4u);
    for (const auto& [key, n] : games) {
        EXPECT_EQ(n, 2);
        const std::string cell = "| " + key + " | " + std::to_string(wins[key] * 50) + "% |";
        EXPECT_NE(md.find(cell), std::string::npos) << cell << "\n" << md;
    }

    const std::string png = readFile(dir / "a/report.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto bigEndian = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 1800);
    EXPECT_EQ(bigEndian(20), 1250);

    // Given one core, it plays one game at a time, says so, and writes the same report.
    const auto one =
        engine::test::runCommand("taskset -c 0 " + std::string(KOBAR_BINARY_DIR) + "/kobar-balance " + kTiny +
                                 " --out " + (dir / "b").string() + " 2>&1");
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(readFile(dir / "b/runs.csv"), csv);
    const std::string again = readFile(dir / "b/report.md");
    EXPECT_NE(again.find(", 1 of them given to the run (1 games at once)"), std::string::npos) << again;
    EXPECT_EQ(again.substr(again.find("## Players")), md.substr(md.find("## Players")))
        << "one at a time or four";

    ASSERT_EQ(balanceTool(kTiny + " --seed 2 --mode fresh --out " + (dir / "c").string()).status, 0);
    EXPECT_NE(readFile(dir / "c/runs.csv").substr(0, 200), csv.substr(0, 200));
    EXPECT_EQ(readFile(dir / "c/report.md").find("## Campaigns"), std::string::npos);
}

// Every game plays with the tuning given: the first kingdom's warriors at the wall in 20 frames and a
// wall of 1 life that falls to their first strike, so a player who wins the first level with the
// shipped numbers loses it.
TEST(BalanceToolTest, ATuningFileReachesEveryGame) {
    engine::test::ScratchDir dir;
    std::string tuning = readFile(std::string(KOBAR_SOURCE_DIR) + "/resources/tuning.json");
    const std::pair<std::string, std::string> edits[] = {
        {R"("1": {"life": 50, "speedPointsPerFrame": 3.0)",
         R"("1": {"life": 50, "speedPointsPerFrame": 100)"},
        {R"("2": {"life": 60, "speedPointsPerFrame": 3.5)",
         R"("2": {"life": 60, "speedPointsPerFrame": 100)"},
        {R"("3": {"life": 75, "speedPointsPerFrame": 4.0)",
         R"("3": {"life": 75, "speedPointsPerFrame": 100)"},
        {R"("lifeByUpgradeIndex": {"10": 100,)", R"("lifeByUpgradeIndex": {"10": 1,)"},
    };
    for (const auto& [from, to] : edits) {
        ASSERT_NE(tuning.find(from), std::string::npos) << from;
        tuning.replace(tuning.find(from), from.size(), to);
    }
    engine::test::writeFile(dir / "thin-wall.json", tuning);
    const std::string one = "--profiles regular --runs 1 --levels 1-1 --mode fresh --out ";
    const auto won = [](const std::string& csv) {
        return csv.substr(csv.find('\n') + 1).find(",1,1,battle");
    };

    ASSERT_EQ(balanceTool(one + (dir / "shipped").string()).status, 0);
    EXPECT_NE(won(readFile(dir / "shipped/runs.csv")), std::string::npos)
        << readFile(dir / "shipped/runs.csv");

    engine::test::CommandResult r =
        balanceTool(one + (dir / "thin").string() + " --tuning " + (dir / "thin-wall.json").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(won(readFile(dir / "thin/runs.csv")), std::string::npos) << readFile(dir / "thin/runs.csv");
    EXPECT_NE(readFile(dir / "thin/report.md").find(" --tuning " + (dir / "thin-wall.json").string()),
              std::string::npos);
}

TEST(BalanceToolTest, ABadCommandLineSaysWhatIsWrong) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--profiles pro", "--profiles: unknown player profile \"pro\""},
        {"--profiles casual,,expert", "--profiles: unknown player profile \"\""},
        {"--levels 5-5", "--levels: not a level (1-1 to 4-10): \"5-5\""},
        {"--kobar /nonexistent/kobar", "cannot run the game /nonexistent/kobar"},
        {"--tuning /nonexistent/tuning.json", "--tuning \"/nonexistent/tuning.json\": cannot find"},
    };
    for (const Case& c : cases) {
        engine::test::CommandResult r = balanceTool(std::string(c.args) + " --out /nonexistent/never");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    }
}

}  // namespace
