// The game in a real window on a bare X server (Xvfb, no window manager), as `xvfb-run` gives one:
// fullscreen fills the whole screen at its own size, and a window fits the screen it opens on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "support/Files.h"
#include "support/XServer.h"

namespace {

using engine::test::runCommand;

class ScreenTest : public ::testing::Test {
protected:
    // Runs the game on `display` until it has drawn for a while, then takes the screen as the X server
    // shows it (root.png) and the game window's place on it.
    struct Seen {
        std::string geometry;  // WxH+X+Y of the game's window
        std::string log;       // the game's, and what the shell said
    };
    Seen show(const std::string& display, const std::string& args) {
        engine::test::writeFile(dir / "config.json", "{\"profileServerBaseUrl\": \"offline\"}\n");
        engine::test::writeFile(dir / "script.txt", "at 90 dump\n");
        const std::string at = dir.path().string();
        engine::test::CommandResult r = runCommand(
            "cd " + at + " && (env -u SDL_VIDEODRIVER DISPLAY=" + display + " HOME=" + at + " " +
            KOBAR_BINARY_DIR +
            "/kobar --config config.json --data-dir data --start menu --frames 100000 --script script.txt " +
            args +
            " >out.txt 2>log.txt & p=$!; "
            "for i in $(seq 2400); do grep -q '\"frame\":90' out.txt && break; sleep 0.05; done; "
            // The window as the X server has it (asked again for a while: a loaded machine's
            // server may answer late), then the screen's picture.
            "for i in $(seq 100); do DISPLAY=" +
            display +
            " xwininfo -root -tree >tree.txt 2>&1; grep -q '\"Kobar\"' tree.txt && break; sleep 0.1; done; "
            "grep '\"Kobar\"' tree.txt || cat tree.txt; DISPLAY=" +
            display + " import -window root root.png; kill $p; wait $p) 2>&1");
        Seen seen;
        std::smatch m;
        if (std::regex_search(r.output, m, std::regex(R"((\d+x\d+\+\d+\+\d+))"))) seen.geometry = m[1];
        seen.log = engine::test::readFile(dir / "log.txt") + "\n" + r.output;
        return seen;
    }
    // The mean brightness (0..1) of a strip of the screen picture, as ImageMagick measures it.
    double mean(const std::string& crop) {
        engine::test::CommandResult r = runCommand("convert " + (dir / "root.png").string() + " -crop " +
                                                   crop + " -format '%[fx:mean]' info:");
        return std::atof(r.output.c_str());
    }
    engine::test::ScratchDir dir;
};

TEST_F(ScreenTest, FullscreenFillsABareScreenAndAWindowFitsIt) {
    if (std::system("command -v import >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs ImageMagick's import and xwininfo (scripts/setup installs them)";
    struct Case {
        const char* screen;
        const char* args;
        const char* geometry;
    } cases[] = {
        {"1920x1080", "--fullscreen", "1920x1080+0+0"},
        {"2560x1440", "--fullscreen", "2560x1440+0+0"},
        {"640x480", "", "427x240+106+120"},                // two thirds of the screen, in the middle
        {"640x480", "--window 1280x720", "640x360+0+60"},  // shrunk to fit, its shape kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.args);
        kobar::test::XServer x(c.screen);
        if (x.display().empty())
            GTEST_SKIP() << "Xvfb is not installed or does not start (scripts/setup installs it)";
        Seen seen = show(x.display(), c.args);
        EXPECT_EQ(seen.geometry, c.geometry) << seen.log;
        if (std::string(c.args) == "--fullscreen") {
            // The menu's picture reaches every edge: nothing is cut off and nothing is left black.
            const std::string size = c.screen;
            const int w = std::stoi(size.substr(0, size.find('x'))),
                      h = std::stoi(size.substr(size.find('x') + 1));
            for (const std::string& strip :
                 {"64x" + std::to_string(h) + "+0+0",
                  "64x" + std::to_string(h) + "+" + std::to_string(w - 64) + "+0",
                  std::to_string(w) + "x64+0+0", std::to_string(w) + "x64+0+" + std::to_string(h - 64)})
                EXPECT_GT(mean(strip), 0.15) << strip << " is dark:\n" << seen.log;
            EXPECT_NE(seen.log.find("engine: window " + size + " (fullscreen), drawn at " + size + " pixels"),
                      std::string::npos)
                << seen.log;
        }
        if (const char* shots = std::getenv("KOBAR_SHOTS"))
            runCommand("cp " + (dir / "root.png").string() + " " + shots + "/screen-" + c.screen +
                       (*c.args ? "-fullscreen" : "-window") + ".png");
    }
}

}  // namespace
