#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/Files.h"

namespace fs = std::filesystem;

namespace {

using Outcome = engine::test::CommandResult;

// Runs the real game binary headless and collects its stdout (stderr joins it).
Outcome kobar(const std::string& args, const std::string& env = {}) {
    std::string cmd = env + " " + std::string(KOBAR_BINARY_DIR) + "/kobar " + args + " 2>&1";
    return engine::test::runCommand(cmd);
}

class CommandLineTest : public ::testing::Test {
protected:
    std::string path(const char* name) { return (dir / name).string(); }
    engine::test::ScratchDir dir;
};

TEST_F(CommandLineTest, HeadlessFramesWriteAScreenshotOfTheSplash) {
    Outcome r =
        kobar("--headless --frames 120 --data-dir " + path("data") + " --screenshot " + path("out.png"));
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
    Outcome plain = kobar("--headless --frames 400 --texture-report --data-dir " + path("data"));
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(report(plain), std::pair(0ull, 0ull));

    Outcome shot = kobar("--headless --frames 400 --texture-report --data-dir " + path("data") +
                         " --screenshot " + path("menu.png"));
    EXPECT_EQ(shot.status, 0) << shot.output;
    auto [textures, bytes] = report(shot);
    EXPECT_GT(textures, 1u);
    EXPECT_GE(bytes, 1920ull * 1080 * 4);  // the menu's backdrop at least
}

TEST_F(CommandLineTest, ScriptDumpsAreJsonLinesAndABadLineIsNamed) {
    std::ofstream(path("good.txt")) << "at 5 dump\nat 6 quit\n";
    Outcome good = kobar("--headless --data-dir " + path("data") + " --script " + path("good.txt"));
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(good.output.find("{\"frame\":5,\"scenes\":[\"Splash\"]"), std::string::npos) << good.output;
    EXPECT_NE(good.output.find("\"game\":{\"world\":1,\"level\":1,\"coins\":0,\"gold\":0"),
              std::string::npos);

    std::ofstream(path("bad.txt")) << "at 5 dump\nat 6 fly 3\n";
    Outcome bad = kobar("--headless --data-dir " + path("data") + " --script " + path("bad.txt"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("script line 2: unknown command \"fly\""), std::string::npos) << bad.output;
}

// The same epoch replays the same battle: every enemy, arrow and balance at frame 3000 agrees.
TEST_F(CommandLineTest, AHeadlessBattleReplaysBitForBit) {
    std::ofstream(path("dump.txt")) << "at 3000 dump\nat 3001 quit\n";
    auto play = [&](const char* data, const char* epoch) {
        Outcome r = kobar(std::string("--headless --start battle --autoplay --epoch ") + epoch +
                          " --data-dir " + path(data) + " --script " + path("dump.txt"));
        EXPECT_EQ(r.status, 0);
        return r.output.substr(r.output.find("{\"frame\":3000"));
    };
    std::string first = play("a", "1767225600");
    EXPECT_NE(first.find("\"coins\":"), std::string::npos);
    EXPECT_EQ(first, play("b", "1767225600"));
}

TEST_F(CommandLineTest, BadFlagsAndUnknownScenesAreRefused) {
    EXPECT_NE(kobar("--headless --window 12").status, 0);
    Outcome r = kobar("--headless --frames 1 --data-dir " + path("data") + " --start nowhere");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("Unknown scene \"nowhere\""), std::string::npos);
}

TEST_F(CommandLineTest, WithoutADisplayTheWindowedGameSaysWhatToDo) {
    Outcome r = kobar("--frames 1 --data-dir " + path("data"),
                      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
}

}  // namespace
