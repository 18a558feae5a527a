#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"

namespace fs = std::filesystem;

namespace {

using Outcome = engine::test::CommandResult;

// A fresh player's campaign, played by the game itself from the first battle, hashed at frame 40000
// (in the seventh level, after six victories and a purchase): every enemy of the pool, every arrow,
// the wall, the HUD's counters, and the saved settings, balances and completed levels. The same on
// every machine and build. A change to the battle's rules, numbers or assets changes it: once the
// change is meant, put here the value this test prints.
constexpr const char* kReplayArgs =
    "--headless --start battle --autoplay --campaign --epoch 1767225600 --frames 40000";
constexpr const char* kReplayHash = "e98c566e8fc60f1e";

// The shipped tuning with its one `from` made `to`.
std::string shippedTuningWith(const std::string& from, const std::string& to) {
    std::string text = engine::test::readFile(std::string(KOBAR_SOURCE_DIR) + "/resources/tuning.json");
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class CommandLineTest : public ::testing::Test {
protected:
    std::string path(const char* name) { return game.path(name); }
    kobar::test::GameProcess game;
};

TEST_F(CommandLineTest, HeadlessFramesWriteAScreenshotOfTheSplash) {
    Outcome r = game.run("--headless --frames 120 --screenshot " + path("out.png"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Starting splash screen"), std::string::npos);
    ASSERT_TRUE(fs::exists(path("out.png")));
    std::ifstream png(path("out.png"), std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// A headless run draws no picture until its screenshot draws the last frame, and the report says so.
TEST_F(CommandLineTest, TheTextureReportCountsWhatTheRunDrew) {
    auto report = [](const Outcome& r) {
        unsigned long long textures = 0, bytes = 0;
        auto at = r.output.find("textures drawn: ");
        if (at == std::string::npos ||
            std::sscanf(r.output.c_str() + at, "textures drawn: %llu, decoded bytes: %llu", &textures,
                        &bytes) != 2)
            ADD_FAILURE() << r.output;
        return std::pair{textures, bytes};
    };
    Outcome plain = game.run("--headless --frames 400 --texture-report");
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(report(plain), std::pair(0ull, 0ull));

    Outcome shot = game.run("--headless --frames 400 --texture-report --screenshot " + path("menu.png"));
    EXPECT_EQ(shot.status, 0) << shot.output;
    auto [textures, bytes] = report(shot);
    EXPECT_GT(textures, 1u);
    EXPECT_GE(bytes, 1920ull * 1080 * 4);  // the menu's backdrop at least
}

TEST_F(CommandLineTest, ScriptDumpsAreJsonLinesAndABadLineIsNamed) {
    std::ofstream(path("good.txt")) << "at 5 dump\nat 6 quit\n";
    Outcome good = game.run("--headless --script " + path("good.txt"));
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(good.output.find("{\"frame\":5,\"scenes\":[\"Splash\"]"), std::string::npos) << good.output;
    EXPECT_NE(good.output.find("\"game\":{\"world\":1,\"level\":1,\"coins\":0,\"gold\":0"),
              std::string::npos);

    std::ofstream(path("bad.txt")) << "at 5 dump\nat 6 fly 3\n";
    Outcome bad = game.run("--headless --script " + path("bad.txt"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("script line 2: unknown command \"fly\""), std::string::npos) << bad.output;
}

// Two runs of the same seeded battle give the committed hash, on stdout, once. They talk to no
// server: a profile server on the default port (the game's, beside the tests) changes nothing.
TEST_F(CommandLineTest, AHeadlessBattleReplaysToTheCommittedStateHash) {
    std::vector<std::string> hashes;
    // The second run's log shares the file with its stdout, as a tool's often does: the hash line
    // must come out whole among the log's lines.
    for (const char* data : {"a", "b"}) {
        const bool joined = std::string(data) == "b";
        Outcome r = game.run(std::string(kReplayArgs) + " --state-hash --data-dir " + path(data), {}, joined);
        ASSERT_EQ(r.status, 0) << r.output;
        std::vector<std::string> lines;
        std::istringstream out(r.output);
        for (std::string line; std::getline(out, line);)
            if (line.rfind("state hash: ", 0) == 0) lines.push_back(line.substr(12));
        ASSERT_EQ(lines.size(), 1u) << "want one \"state hash: HEX\" line on stdout, got at the end:\n"
                                    << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
        hashes.push_back(lines.front());
    }
    EXPECT_EQ(hashes[0], hashes[1]) << "the same battle played twice went two ways";
    if (hashes[0] != kReplayHash) std::printf("state hash of the replay: %s\n", hashes[0].c_str());
    EXPECT_EQ(hashes[0], kReplayHash) << "the replayed battle is not the committed one";
    EXPECT_NE(engine::test::readFile(path("stderr.txt")).find("not used: no address is configured"),
              std::string::npos);
}

// --tuning takes the shipped file's place: a copy of it plays the same battle, one changed number
// another.
TEST_F(CommandLineTest, ATuningFilePlaysInsteadOfTheShippedOne) {
    const std::string battle =
        "--headless --start battle --autoplay --epoch 1767225600 --frames 3600 --state-hash";
    engine::test::writeFile(path("same.json"),
                            engine::test::readFile(std::string(KOBAR_SOURCE_DIR) + "/resources/tuning.json"));
    engine::test::writeFile(path("tougher.json"),
                            shippedTuningWith(R"("1": {"life": 50,)", R"("1": {"life": 51,)"));
    std::vector<std::string> hashes;
    for (const std::string& tuning :
         {std::string(), std::string(" --tuning same.json"), " --tuning " + path("tougher.json")}) {
        Outcome r = game.run(
            battle + tuning + " --data-dir " + game.path("data" + std::to_string(hashes.size())), {}, false);
        ASSERT_EQ(r.status, 0) << tuning << "\n" << r.output;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.output, m, std::regex("state hash: ([0-9a-f]{16})"))) << r.output;
        hashes.push_back(m[1]);
    }
    EXPECT_EQ(hashes[1], hashes[0]) << "a copy of the shipped tuning played another battle";
    EXPECT_NE(hashes[2], hashes[0]) << "a type-1 enemy of 51 life played the same battle";
}

// What a battle pays is the tuning's: a first level won for gold alone.
TEST_F(CommandLineTest, ATuningFileSetsWhatABattlePays) {
    std::string tuning = shippedTuningWith(R"("coinsPerKillPerWeight": 2)", R"("coinsPerKillPerWeight": 0)");
    const std::pair<std::string, std::string> edits[] = {
        {R"("victoryCoinsPerLevelCode": 25)", R"("victoryCoinsPerLevelCode": 0)"},
        {R"("victoryCoinsPerWallLife": 0.5)", R"("victoryCoinsPerWallLife": 0)"},
        {R"("victoryGold": 3)", R"("victoryGold": 7)"},
    };
    for (const auto& [from, to] : edits) tuning.replace(tuning.find(from), from.size(), to);
    engine::test::writeFile(path("gold-only.json"), tuning);
    Outcome r = game.run(
        "--headless --start battle --autoplay --epoch 1767225600 --frames 20000 --battles 1 "
        "--tuning gold-only.json --battle-log " +
        path("battles.jsonl"));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string line = engine::test::readFile(path("battles.jsonl"));
    EXPECT_NE(line.find(R"("won":true)"), std::string::npos) << line;
    EXPECT_NE(line.find(R"("coinsBefore":0,"coinsAfter":0,"goldBefore":0,"goldAfter":7)"), std::string::npos)
        << line;
}

// What the armoury charges is the tuning's: with the arrow's first upgrade at 2000 coins the game,
// playing itself, buys it as soon as a battle leaves it 2000 coins (with the shipped 4000 it waits
// for several more battles), and pays 2000 for it.
TEST_F(CommandLineTest, ATuningFileSetsWhatTheArmouryCharges) {
    engine::test::writeFile(path("cheap-arrow.json"), shippedTuningWith(R"("2": 4000,)", R"("2": 2000,)"));
    Outcome r = game.run(
        "--headless --start battle --autoplay --campaign --epoch 1767225600 --frames 30000 "
        "--tuning cheap-arrow.json --battle-log " +
        path("battles.jsonl"));
    ASSERT_EQ(r.status, 0) << r.output;
    std::istringstream lines(engine::test::readFile(path("battles.jsonl")));
    const std::regex fields(R"re("coinsBefore":(\d+),"coinsAfter":(\d+).*"upgrades":\{"arrow":(\d+))re");
    int coinsLeft = -1, arrow = 10, paid = -1;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, fields)) << line;
        if (std::stoi(m[3]) == 20 && arrow == 10) paid = coinsLeft - std::stoi(m[1]);
        coinsLeft = std::stoi(m[2]);
        arrow = std::stoi(m[3]);
    }
    EXPECT_EQ(arrow, 20) << "the arrow's first upgrade was never bought";
    EXPECT_EQ(paid, 2000) << "coins between the battle before the purchase and the one after";
}

TEST_F(CommandLineTest, WithoutABattleTheHashCoversTheMenusAndTheSave) {
    Outcome r = game.run("--headless --frames 30 --state-hash");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("state hash: no battle is running"), std::string::npos) << r.output;
    EXPECT_TRUE(std::regex_search(r.output, std::regex("(^|\n)state hash: [0-9a-f]{16}\n"))) << r.output;
}

// A headless run gathers its log into large writes; what it logged is still all there when the run
// is ended by a signal it can catch, in order, and the run still ends by that signal.
TEST_F(CommandLineTest, AHeadlessLogIsKeptWhenASignalEndsTheRun) {
    std::ofstream(path("shots.txt")) << "at 5 screenshot " << path("a.png") << "\nat 6 screenshot "
                                     << path("b.png") << "\n";
    const std::pair<const char*, int> signals[] = {
        {"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}, {"ABRT", SIGABRT}, {"SEGV", SIGSEGV}};
    for (const auto& [signal, number] : signals) {
        SCOPED_TRACE(signal);
        fs::remove(path("b.png"));
        fs::remove_all(path("data"));
        // No frame limit: it runs until the signal. Once the second picture is there, the first one's
        // line has been logged. (A background job of a shell ignores SIGINT unless told otherwise.)
        Outcome r = engine::test::runCommand(
            "cd " + path("") + " && ulimit -c 0 && (env --default-signal " + KOBAR_BINARY_DIR +
            "/kobar --headless --data-dir data --config config.json --script shots.txt 2>log.txt & p=$!; "
            "for i in $(seq 1200); do [ -e b.png ] && break; sleep 0.05; done; kill -" +
            signal + " $p; wait $p; echo \"ended $?\")");
        const std::string log = engine::test::readFile(path("log.txt"));
#ifdef KOBAR_SANITIZED
        // A sanitizer reports a SIGSEGV itself (after the log's flush) and exits with its own code.
        const bool endsBySignal = number != SIGSEGV;
#else
        const bool endsBySignal = true;
#endif
        if (endsBySignal) {
            EXPECT_NE(r.output.find("ended " + std::to_string(128 + number)), std::string::npos) << r.output;
        }
        const std::size_t splash = log.find("Starting splash screen\n");
        const std::size_t shot = log.find("Screenshot written to " + path("a.png") + "\n");
        EXPECT_NE(splash, std::string::npos) << log;
        EXPECT_NE(shot, std::string::npos) << log;
        EXPECT_LT(splash, shot);
    }
}

#ifdef KOBAR_LAZY_LIBRARIES
// SDL_image, SDL_mixer and curl (sixty libraries between them) are opened when first needed: a
// headless run that draws, plays and sends nothing never loads them, and the others load what
// they use.
TEST_F(CommandLineTest, AHeadlessRunLoadsOnlyTheLibrariesItUses) {
    // A server of the test's own that takes the connection and answers nothing: the run only sends.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size), 0);
    engine::test::writeFile(
        path("online.json"),
        kobar::test::configText("http://127.0.0.1:" + std::to_string(ntohs(at.sin_port)) + "/"));
    struct Case {
        std::string args, env;
        bool image, mixer, curl;
    } cases[] = {
        {"--headless --autoplay --frames 3000", "", false, false, false},
        {"--headless --frames 200 --screenshot " + path("shot.png"), "", true, false, false},
        {"--headless --frames 200 --config " + path("online.json"), "", false, false, true},
        {"--frames 30", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", true, true,
         false},  // a window draws and plays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove_all(path("data"));
        Outcome r = game.run(c.args, "LD_DEBUG=files " + c.env);
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
        EXPECT_EQ(r.output.find("file=libSDL2_image") != std::string::npos, c.image);
        EXPECT_EQ(r.output.find("file=libSDL2_mixer") != std::string::npos, c.mixer);
        EXPECT_EQ(r.output.find("file=libcurl") != std::string::npos, c.curl);
    }
    close(listener);
}
#endif

// A relative --config is read from the working folder, as --data-dir is, not among the resources.
TEST_F(CommandLineTest, ARelativeConfigIsReadFromTheWorkingFolder) {
    std::string config = kobar::test::configText("");
    const std::string shippedId = "6b6f62617200000000000001", ownId = "0123456789abcdef01234567";
    config.replace(config.find(shippedId), shippedId.size(), ownId);
    engine::test::writeFile(path("mine.json"), config);
    Outcome r = game.run("--headless --frames 2 --config mine.json");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("with game id \"" + ownId + "\" not used"), std::string::npos) << r.output;
}

// Every bad value is named with its flag, exits non-zero and starts nothing: no data folder is made.
TEST_F(CommandLineTest, BadValuesAreNamedAndNothingStarts) {
    engine::test::writeFile(path("broken.json"), "{\"profileServerBaseUrl\": ");
    engine::test::writeFile(path("giveaway.json"), shippedTuningWith(R"("2": 4000,)", R"("2": -4000,)"));
    engine::test::writeFile(path("weak.json"),
                            shippedTuningWith(R"("1": {"life": 50,)", R"("1": {"life": -5,)"));
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--frames -1", "--frames takes a whole number of frames from 0 to 1000000000, not \"-1\""},
        {"--frames 18446744073709551616",
         "--frames takes a whole number of frames from 0 to 1000000000, not "
         "\"18446744073709551616\""},
        {"--frames 1000000001", "not \"1000000001\""},
        {"--frames 2x", "not \"2x\""},
        {"--frames ''", "not \"\""},
        {"--window 00x00",
         "--window takes WxH, each side 64 to 16384 pixels, for example 1280x720, not \"00x00\""},
        {"--window 12", "not \"12\""},
        {"--window 1280x16385", "not \"1280x16385\""},
        {"--window 1280x720x2", "not \"1280x720x2\""},
        {"--epoch -5", "--epoch takes whole seconds since 1970, from 0 to 253402300799, not \"-5\""},
        {"--data-dir ''", "--data-dir takes a folder, not \"\""},
        {"--screenshot ''", "--screenshot takes a file to write, not \"\""},
        {"--config ''", "--config takes a file, not \"\""},
        {"--config missing.json", "--config \"missing.json\": cannot find"},
        {"--config .", "--config \".\": cannot find"},
        {"--config broken.json", "--config \"broken.json\": " + path("broken.json") + " is not valid JSON"},
        {"--tuning ''", "--tuning takes a file, not \"\""},
        {"--tuning missing.json", "--tuning \"missing.json\": cannot find"},
        {"--tuning broken.json", "--tuning \"broken.json\": not valid JSON"},
        {"--tuning weak.json",
         "--tuning \"weak.json\": enemies.1.life: -5 is out of range; a life is a number"},
        {"--tuning giveaway.json",
         "--tuning \"giveaway.json\": prices.arrowInCoins.2: -4000 is out of range; a price is a whole "
         "number "
         "from 0 to 10000000"},
        {"--script ''", "--script takes a file, not \"\""},
        {"--script missing.txt", "--script \"missing.txt\": cannot read it: No such file or directory"},
        {"--script .", "--script \".\": is a folder, not a script"},
        {"--script /dev/zero", "--script \"/dev/zero\": larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = game.run("--headless " + c.args);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(path("data"))) << "a data folder was made";
        fs::remove_all(path("data"));
    }
}

// Mistakes in the shape of the command line, not only in its values, are exit code 2 with one line
// naming the flag; what the player asked to see is exit code 0.
TEST_F(CommandLineTest, EveryCommandLineEndsWithItsExitCodeAndALineNamingTheFlag) {
    struct Case {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"--bogus", 2, "unknown flag --bogus (kobar --help lists them)"},
        {"-x", 2, "unknown flag -x"},
        {"stray", 2, "unexpected argument \"stray\""},
        {"-- --frames 1", 2, "unexpected argument \"--\""},
        {"--frames", 2, "--frames needs a value (N)"},
        {"--data-dir --frames 1", 2, "--data-dir needs a value (DIR)"},
        {"--frames 1 --frames 2", 2, "--frames is given twice; give it once"},
        {"--frames=1 --frames 2", 2, "--frames is given twice"},
        {"--headless --frames 1", 2, "--headless is given twice"},
        {"--help -h", 2, "-h and --help are the same flag"},
        {"--autoplay=yes", 2, "--autoplay takes no value, not \"yes\""},
        {"--frames=", 2, "--frames takes a whole number of frames from 0 to 1000000000, not \"\""},
        {"--start nowhere", 2,
         "--start takes one of splash, poster, menu, worldselect, levelinfo, intro, landing, market, "
         "market-after-battle, battle, not \"nowhere\""},
        {"--frames=3", 0, "Starting splash screen"},
        {"--version", 0, "kobar "},
        {"--help", 0, "--start takes one of: splash, poster, menu, worldselect"},
        {"-h", 0, "(for you: " + path("home") + "/.local/share/Drelko/Kobar/)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = game.run("--headless " + c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line, not:\n"
                                                                             << r.output;
            EXPECT_FALSE(fs::exists(path("data"))) << "a data folder was made";
        }
        fs::remove_all(path("data"));
    }
}

// The version and the commit of the build, on stdout; the commit is the checkout's when built from
// one, and "unknown" otherwise.
TEST_F(CommandLineTest, VersionNamesTheVersionAndTheCommit) {
    Outcome r = game.run("--version", {}, false);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(
        r.output,
        std::regex(R"(kobar \d+\.\d+\.\d+ \(commit ([0-9a-f]{12}(, with local changes)?|unknown)\)\n)")))
        << r.output;
    EXPECT_FALSE(fs::exists(path("data")));
}

TEST_F(CommandLineTest, WithoutADisplayTheWindowedGameSaysWhatToDo) {
    Outcome r = game.run("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
}

}  // namespace
