// kobar-balance as a designer runs it, on a run small enough for a test: the table agrees with the
// games it played, the picture is written, and the same seed writes the same report.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "ReportMarkdown.h"
#include "support/Files.h"

namespace {

using engine::test::readFile;

// Runs the kobar-balance program as a separate process and checks its exit status, messages and
// files. The first test reads the per-game CSV, recounts the wins from it and looks for the same
// percentages in the markdown table, then repeats the run on one core and with another seed. The
// second test feeds it bad arguments. Standard error is folded into the captured output, so error
// texts can be searched there.
engine::test::CommandResult balanceTool(const std::string& args) {
    return engine::test::runCommand(std::string(KOBAR_BINARY_DIR) + "/kobar-balance " + args + " 2>&1");
}

// Campaigns end at a level's second loss: a player who never gives up is stuck there.
const std::string kTiny =
    "--profiles casual:patience=1,regular:patience=1 --runs 2 --levels 1-1,1-2 --stuck-after 2";

TEST(BalanceToolTest, ATinyRunWritesATableThatAgreesWithItsGamesAndTheSameSeedWritesItAgain) {
    engine::test::ScratchDir dir;
    engine::test::CommandResult r = balanceTool(kTiny + " --jobs 12 --out " + (dir / "a").string());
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
            EXPECT_EQ(m[6], "gave up") << "two losses at one level end it";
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
        const std::string cell = "| " + key + " | " + std::to_string(wins[key] * 50) + "% (";
        EXPECT_NE(md.find(cell), std::string::npos) << cell << "\n" << md;
    }

    const std::string png = readFile(dir / "a/report.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto bigEndian = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 2400);
    EXPECT_EQ(bigEndian(20), 170 + 2 * 600) << "a row of panels for each player";

    // Two games at once write the same report, the header aside, and the same runs.
    ASSERT_EQ(balanceTool(kTiny + " --jobs 2 --out " + (dir / "two").string()).status, 0);
    EXPECT_EQ(readFile(dir / "two/runs.csv"), csv);
    const std::string two = readFile(dir / "two/report.md");
    EXPECT_NE(two.find("(2 games at once)"), std::string::npos);
    EXPECT_EQ(two.substr(balance::markdownBodyStart(two)), md.substr(balance::markdownBodyStart(md)));
    EXPECT_EQ(readFile(dir / "two/report.png"), png);

    // Given one core, it plays one game at a time and says so.
    const auto one =
        engine::test::runCommand("taskset -c 0 " + std::string(KOBAR_BINARY_DIR) + "/kobar-balance " + kTiny +
                                 " --out " + (dir / "b").string() + " 2>&1");
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(readFile(dir / "b/runs.csv"), csv);
    const std::string again = readFile(dir / "b/report.md");
    EXPECT_NE(again.find(", 1 of them given to the run (1 games at once)"), std::string::npos) << again;
    EXPECT_EQ(again.substr(balance::markdownBodyStart(again)), md.substr(balance::markdownBodyStart(md)));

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

    // The same change by --set, without a file: the same games.
    r = balanceTool(one + (dir / "set").string() +
                    " --set enemies.1.speedPointsPerFrame=100 --set enemies.2.speedPointsPerFrame=100 --set "
                    "enemies.3.speedPointsPerFrame=100 --set wall.lifeByUpgradeIndex.10=1");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(readFile(dir / "set/runs.csv"), readFile(dir / "thin/runs.csv"));
    EXPECT_NE(
        readFile(dir / "set/report.md").find("--mode fresh --set enemies.1.speedPointsPerFrame=100 --set "),
        std::string::npos)
        << "the command that makes it again";
}

// Two tunings side by side: the shipped one and the same with a wall of 1 life, which falls to the
// first strike. The same seeds play both; the report marks what the change did and nothing else.
TEST(BalanceToolTest, ACompareRunPlaysBothTuningsWithTheSameSeedsAndMarksTheDifference) {
    engine::test::ScratchDir dir;
    const std::string shipped = std::string(KOBAR_SOURCE_DIR) + "/resources/tuning.json";
    engine::test::CommandResult r = balanceTool(
        "--profiles regular:patience=1 --runs 6 --levels 1-1 --stuck-after 1 --compare " + shipped +
        " --set wall.lifeByUpgradeIndex.10=1 --set enemies.1.speedPointsPerFrame=100 --set "
        "enemies.2.speedPointsPerFrame=100 --set enemies.3.speedPointsPerFrame=100 --out " +
        (dir / "c").string());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string md = readFile(dir / "c/report.md");
    EXPECT_NE(md.find("A is `" + shipped + "`, B is `" + shipped +
                      " with wall.lifeByUpgradeIndex.10=1 enemies.1.speedPointsPerFrame=100"),
              std::string::npos)
        << md;
    EXPECT_NE(
        md.find(
            " --compare " + shipped +
            " --stuck-after 1 --set wall.lifeByUpgradeIndex.10=1 --set enemies.1.speedPointsPerFrame=100"),
        std::string::npos)
        << "the command that makes it again, the file once\n"
        << md;
    EXPECT_NE(md.find("| 1-1 | regular:patience=1 | 100% (61-100) → 0% (0-39), **-100 points** |"),
              std::string::npos)
        << md;
    EXPECT_NE(md.find("- regular:patience=1, 1-1: win rate 100% (61-100) → 0% (0-39) (p = 0.0022)"),
              std::string::npos)
        << md;

    // Every game of A has its twin in B, with the same seed and clock.
    std::istringstream rows(readFile(dir / "c/runs.csv"));
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "side,player,mode,level,run,seed,epoch,exit,battles,won,stop");
    std::map<std::string, int> twins;
    while (std::getline(rows, row)) {
        ASSERT_TRUE(row.rfind("A,", 0) == 0 || row.rfind("B,", 0) == 0) << row;
        const std::string game = row.substr(2, row.find(",0,", 2) - 2);  // player to epoch
        twins[game] += row[0] == 'A' ? 1 : 10;
    }
    EXPECT_EQ(twins.size(), 12u);
    for (const auto& [game, count] : twins) EXPECT_EQ(count, 11) << game;
}

// A player who buys by need asks after its losses; trial battles answer. What it was told, and so
// the whole report, is the same however many games run at once.
TEST(BalanceToolTest, APlayerWhoBuysByNeedIsAnsweredByTrialsTheSameWhateverTheGamesAtOnce) {
    engine::test::ScratchDir dir;
    const std::string run =
        "--profiles regular:buys=need --runs 2 --mode campaign --stuck-after 35 --trials 2";
    ASSERT_EQ(balanceTool(run + " --jobs 12 --out " + (dir / "a").string()).status, 0);
    ASSERT_EQ(balanceTool(run + " --jobs 2 --out " + (dir / "b").string()).status, 0);
    const std::string purchases = readFile(dir / "a/purchases.csv");
    EXPECT_EQ(purchases, readFile(dir / "b/purchases.csv"));
    std::istringstream rows(purchases);
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "player,run,question,level,upgrades,weighed (wins/trials progress),bought");
    int questions = 0, arrows = 0;
    while (std::getline(rows, row)) {
        ++questions;
        EXPECT_TRUE(std::regex_match(
            row,
            std::regex(
                R"(regular:buys=need,[01],\d+,\d-\d+,arrow=\d+ wall=\d+ ice=\d+ )"
                R"(idol=\d+ fireball=\d+ lightning=\d+,nothing \d+/\d+ \d+(; \w+( \(not paid\))? \d+/\d+ \d+)+,\w+)")))
            << row;
        // 1-4 is lost without the second arrow and won with it: the trials see it.
        if (row.find(",1-4,arrow=10 ") != std::string::npos) {
            EXPECT_NE(row.find(",arrow"), std::string::npos) << row;
            arrows += row.substr(row.rfind(',')) == ",arrow" ? 1 : 0;
        }
    }
    EXPECT_GT(questions, 2);
    // A question asked again with the same upgrades is weighed on more battles: 2, then 4 at most.
    EXPECT_TRUE(std::regex_search(purchases, std::regex(R"(nothing \d+/4 )"))) << purchases;
    EXPECT_FALSE(std::regex_search(purchases, std::regex(R"( \d+/([135-9]|\d\d) )"))) << purchases;
    EXPECT_EQ(arrows, 2) << "both campaigns buy it at 1-4\n" << purchases;
    const std::string a = readFile(dir / "a/report.md"), b = readFile(dir / "b/report.md");
    EXPECT_EQ(a.substr(balance::markdownBodyStart(a)), b.substr(balance::markdownBodyStart(b)));
    EXPECT_NE(a.find("Here " + std::to_string(questions) + " such questions were asked"), std::string::npos)
        << a;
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
        {"--set enemies.1.life=-5",
         "--set, shipped with enemies.1.life=-5: enemies.1.life: -5 is out of range"},
        {"--set enemies.1.lives=5", "--set enemies.1.lives: enemies.1.lives is not a key of the tuning"},
        {"--set life", "--set \"life\": not key=value"},
        {"--compare /nonexistent/a.json", "--compare with one tuning compares it with itself changed"},
        {"--compare a.json b.json --tuning c.json", "--tuning and --compare"},
        {"--compare /nonexistent/a.json b.json", "--compare \"/nonexistent/a.json\": cannot find"},
    };
    for (const Case& c : cases) {
        engine::test::CommandResult r = balanceTool(std::string(c.args) + " --out /nonexistent/never");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    }

    // A tuning file with a value out of its range is refused on either side, naming the key.
    engine::test::ScratchDir dir;
    std::string tuning = readFile(std::string(KOBAR_SOURCE_DIR) + "/resources/tuning.json");
    const std::string gold = "\"victoryGold\": 3";
    ASSERT_NE(tuning.find(gold), std::string::npos);
    tuning.replace(tuning.find(gold), gold.size(), "\"victoryGold\": -3");
    engine::test::writeFile(dir / "bad.json", tuning);
    const std::string bad = (dir / "bad.json").string();
    for (const std::string& args :
         {"--tuning " + bad, "--compare " + bad + " " + bad,
          "--compare " + std::string(KOBAR_SOURCE_DIR) + "/resources/tuning.json " + bad}) {
        engine::test::CommandResult r = balanceTool(args + " --out " + (dir / "never").string());
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find("\"" + bad + "\": payouts.victoryGold: -3 is out of range"),
                  std::string::npos)
            << args << ": " << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "never")) << "nothing is made";
    }
}

}  // namespace
