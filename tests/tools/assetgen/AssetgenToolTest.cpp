// assetgen as CI and the game meet it: the committed resources are exactly what the sources
// make, a run is byte-for-byte repeatable, --check names what differs, and the files the game
// loads by name are there in the shapes it reads.

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"

namespace fs = std::filesystem;

namespace {

// Runs the built generator as a separate program and judges it by its exit status, its printed
// text and the files it leaves. The tests that produce output write a small source tree into a
// scratch folder and render it there. The later tests do not run the tool: they open the resources
// folder of the source tree and check names, picture sizes, sheet keys and glyph boxes. The two
// paths below come from build-time macros, so the tests do not depend on the working directory,
// but the tool must have been built first.
const std::string kTool = std::string(KOBAR_BINARY_DIR) + "/assetgen";
const std::string kSource = KOBAR_SOURCE_DIR;

using RunResult = engine::test::CommandResult;

// The arguments go through a shell, so callers put their own quotes around paths. Error output is
// merged in, which lets a test search one string for both listings and faults.
RunResult runTool(const std::string& args) {
    return engine::test::runCommand("'" + kTool + "' " + args + " 2>&1");
}

using TempDir = engine::test::ScratchDir;
using engine::test::readFile;
using engine::test::writeFile;

TEST(AssetgenTool, CommittedResourcesAreWhatTheSourcesMake) {
    // Without this a missing program would only show up as a failing shell status, with no hint
    // about the cause.
    ASSERT_TRUE(fs::exists(kTool)) << "build the assetgen target first";
    RunResult r = runTool("--check --src '" + kSource + "/assets-src' --out '" + kSource + "/resources'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("files match"), std::string::npos) << r.output;
}

// A small source tree using every kind of entry but the font.
void writeFixture(const fs::path& src) {
    // dot.svg is drawn twice with different r, so its size has to come from the manifest line. The
    // frames line numbers its four pictures spin/00 to spin/03. The parent folder need not exist,
    // since writeFile creates it.
    writeFile(src / "manifest.txt",
              "image dot.png dot.svg r=9\n"
              "jpeg flat.jpg dot.svg r=20\n"
              "sheet anim.plist sheets/anim.png\n"
              "  frames spin/%02d 4 anim.svg\n"
              "sound sound/beep.ogg beep.txt\n"
              "copy notes/README.txt readme.txt\n");
    writeFile(
        src / "dot.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"32\">\n"
        "<circle cx=\"24\" cy=\"16\" r=\"{{r}}\" fill=\"#c4532e\" stroke=\"#2a160c\" stroke-width=\"2\"/>\n"
        "</svg>\n");
    // Frame runs define f (the frame), n (the count) and t (0 to 1).
    writeFile(src / "anim.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"32\">\n"
              "<circle cx=\"{{8 + f * 10}}\" cy=\"16\" r=\"{{4 + t * 6}}\" fill=\"#c4532e\"/>\n"
              "</svg>\n");
    // The melody fills %n with each note in turn. The notes start at 0 and 0.1 s, both before the
    // length of 0.3, as the recipe reader demands.
    writeFile(
        src / "beep.txt",
        "rate 11025\nlength 0.3\nvoice b synth 0.1 sine %n fade l 0.001 0.1 0.09\nmelody b 0 0.1 A4 C5\n");
    writeFile(src / "readme.txt", "fixture\n");
}

TEST(AssetgenTool, TwoRunsGiveTheSameBytesAndCheckNamesWhatDiffers) {
    TempDir tmp;
    const fs::path src = tmp.path() / "src";
    writeFixture(src);
    // The same sources are rendered into two separate folders, so the second run cannot reuse or
    // merely keep the output of the first.
    for (const char* out : {"a", "b"}) {
        RunResult r = runTool("--src '" + src.string() + "' --out '" + (tmp.path() / out).string() + "'");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // Lists by hand what the fixture's manifest produces, the sheet giving two files. An entry
    // added there is not compared until it is named here.
    const std::vector<std::string> files = {"dot.png",         "flat.jpg",       "anim.plist",
                                            "sheets/anim.png", "sound/beep.ogg", "notes/README.txt"};
    for (const auto& f : files) {
        // readFile returns an empty string for a file it cannot open, so without this check two
        // missing files would compare as equal.
        ASSERT_TRUE(fs::exists(tmp.path() / "a" / f)) << f;
        EXPECT_EQ(readFile(tmp.path() / "a" / f), readFile(tmp.path() / "b" / f)) << f;
    }
    // The sheet's plist names its picture relative to itself and holds every frame.
    std::string plist = readFile(tmp.path() / "a" / "anim.plist");
    EXPECT_NE(plist.find("<string>sheets/anim.png</string>"), std::string::npos);
    for (const char* frame : {"spin/00", "spin/01", "spin/02", "spin/03"})
        EXPECT_NE(plist.find(std::string("<key>") + frame + "</key>"), std::string::npos) << frame;

    RunResult same =
        runTool("--check --src '" + src.string() + "' --out '" + (tmp.path() / "a").string() + "'");
    EXPECT_EQ(same.status, 0) << same.output;

    // One changed byte and one missing file: --check fails and names both.
    std::string png = readFile(tmp.path() / "b" / "dot.png");
    // XOR with a nonzero value is sure to change the byte while the length stays the same, so a
    // comparison by size alone would not notice it.
    png[png.size() / 2] ^= 0x55;
    writeFile(tmp.path() / "b" / "dot.png", png);
    fs::remove(tmp.path() / "b" / "sound" / "beep.ogg");
    RunResult r = runTool("--check --src '" + src.string() + "' --out '" + (tmp.path() / "b").string() + "'");
    // Exactly 1 is expected: runCommand gives -1 for a run that did not exit normally, and that
    // must not pass as a reported difference.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("differs: " + (tmp.path() / "b").string() + "/dot.png"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("missing: " + (tmp.path() / "b").string() + "/sound/beep.ogg"), std::string::npos)
        << r.output;
    // Here npos is the wanted result, since the sheet was left untouched in this folder.
    EXPECT_EQ(r.output.find("anim.plist"), std::string::npos) << "only what differs is listed:\n" << r.output;
}

TEST(AssetgenTool, ASourceFaultNamesTheEntryAndTheTemplateLine) {
    TempDir tmp;
    writeFile(tmp.path() / "src" / "manifest.txt", "image ok.png ok.svg\nimage bad.png bad.svg\n");
    writeFile(tmp.path() / "src" / "ok.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>\n");
    // Nothing defines wide, neither the manifest entry nor the template, and it is used on the
    // second line of the drawing.
    writeFile(tmp.path() / "src" / "bad.svg", "<svg>\n<rect width=\"{{wide}}\"/>\n</svg>\n");
    RunResult r = runTool("--src '" + (tmp.path() / "src").string() + "' --out '" +
                          (tmp.path() / "out").string() + "'");
    EXPECT_EQ(r.status, 1);
    // The message must lead from the manifest line and its output to the template line, so that
    // the fault can be found from either end.
    EXPECT_NE(r.output.find("manifest.txt:2 (bad.png): bad.svg:2: unknown variable 'wide'"),
              std::string::npos)
        << r.output;
}

// --- the files the game loads by name -----------------------------------------------------------

TEST(KobarResources, EveryAssetTheGameLoadsByNameIsThere) {
    // Only presence is checked here. The list is kept by hand, so a file that the game newly loads
    // by name is covered only once it is added.
    const char* names[] = {"logo.plist",
                           "whitebh.jpg",
                           "poster.jpg",
                           "menu.plist",
                           "paperbg.png",
                           "menuicon.png",
                           "idolicon.png",
                           "fireballicon.png",
                           "lightningicon.png",
                           "iceicon.png",
                           "defenderfont.fnt",
                           "1/ground.png",
                           "2/ground.png",
                           "bow.png",
                           "arrow.png",
                           "arrowblue.png",
                           "arrowred.png",
                           "arrowpurple.png",
                           "arrowgreen.png",
                           "cowries.png",
                           "lifefull.png",
                           "circle.png",
                           "sound/logosound.ogg",
                           "sound/gamebg.ogg",
                           "sound/deep_forest.ogg",
                           "sound/arrowsound.ogg",
                           "sound/victorysound.ogg",
                           "sound/lose.ogg",
                           "sound/zombiesound.ogg",
                           "sound/pigsound.ogg",
                           "sound/ghostsound.ogg",
                           "sound/powerupsoundfull.ogg",
                           "sound/explosion.ogg",
                           "fonts/LICENSE-LeagueSpartan.txt"};
    // EXPECT rather than ASSERT, so one run reports all the missing files.
    for (const char* n : names) EXPECT_TRUE(fs::exists(kSource + "/resources/" + n)) << n;
    for (int k = 1; k <= 4; ++k)
        for (const char* n : {"wall.png", "1.png", "2.png", "3.png", "4.png"})
            EXPECT_TRUE(fs::exists(kSource + "/resources/" + std::to_string(k) + "/" + n)) << k << "/" << n;
}

TEST(KobarResources, EachKingdomsWallPicturesShareOneSize) {
    // The wall swaps textures as it cracks without touching its content size.
    for (int k = 1; k <= 4; ++k) {
        // Reset for each folder: pictures must agree within a kingdom, while widths may differ
        // between kingdoms.
        int w = 0, h = 0;
        for (const char* n : {"wall.png", "1.png", "2.png", "3.png", "4.png"}) {
            std::string path = kSource + "/resources/" + std::to_string(k) + "/" + n;
            SDL_Surface* s = IMG_Load(path.c_str());
            // Must stop here on failure, because the size is read through the pointer next.
            ASSERT_NE(s, nullptr) << path;
            // Zero means that no picture has been measured yet, so wall.png, the first in the
            // list, sets the size for the other four.
            if (w == 0) {
                w = s->w;
                h = s->h;
            }
            EXPECT_EQ(s->w, w) << path;
            EXPECT_EQ(s->h, h) << path;
            // The caller owns the surface that IMG_Load returns, so each round frees its own.
            SDL_FreeSurface(s);
        }
        // Checking the first picture's height is enough, since the others were compared with it
        // above.
        EXPECT_EQ(h, 1080) << "kingdom " << k << ": the wall spans the screen's height";
    }
}

TEST(KobarResources, LogoSheetHoldsTheFiftySplashFrames) {
    std::string plist = readFile(kSource + "/resources/logo.plist");
    for (int i = 0; i < 50; ++i) {
        char name[32];
        // Four digits with leading zeros, so the keys run from logo/0000 to logo/0049. The longest
        // text takes 20 characters and fits the buffer.
        std::snprintf(name, sizeof name, "<key>logo/%04d</key>", i);
        EXPECT_NE(plist.find(name), std::string::npos) << name;
    }
    // Searches the whole plist, so it shows that the size occurs, not that every frame has it.
    EXPECT_NE(plist.find("<string>{480,270}</string>"), std::string::npos);
    EXPECT_NE(readFile(kSource + "/resources/menu.plist").find("<key>paperbg.png</key>"), std::string::npos);
}

TEST(KobarResources, DefenderFontCoversPrintableAsciiOnItsPage) {
    std::ifstream in(kSource + "/resources/defenderfont.fnt");
    std::string line;
    std::map<std::string, int> common;
    // Maps a character code to its box on the page, as x, y, width and height. The map keeps codes
    // sorted and unique, which the range checks below rely on.
    std::map<int, std::array<int, 4>> chars;
    std::string page;
    // Matches name=value where the value is a quoted text or an integer. The quotes stay part of
    // the value.
    const std::regex pair(R"((\w+)=("[^"]*"|-?\d+))");
    while (std::getline(in, line)) {
        std::map<std::string, std::string> kv;
        for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it)
            kv[(*it)[1]] = (*it)[2];
        // rfind with position 0 matches only at the start of the line. A missing field reads as an
        // empty string, on which std::stoi throws, and that fails the test.
        if (line.rfind("common ", 0) == 0)
            for (const char* k : {"lineHeight", "base", "scaleW", "scaleH", "pages"})
                common[k] = std::stoi(kv[k]);
        // Drops the quote at each end of the file name.
        if (line.rfind("page ", 0) == 0) page = kv["file"].substr(1, kv["file"].size() - 2);
        // The space after char matters: it keeps out a line that starts with chars.
        if (line.rfind("char ", 0) == 0)
            chars[std::stoi(kv["id"])] = {std::stoi(kv["x"]), std::stoi(kv["y"]), std::stoi(kv["width"]),
                                          std::stoi(kv["height"])};
    }
    EXPECT_GE(common["lineHeight"], 60);
    EXPECT_LE(common["lineHeight"], 68);
    EXPECT_EQ(common["pages"], 1);
    // Together with the two checks below this proves there are no gaps: 95 distinct codes from 32
    // to 126 must be all of them, as 126 - 32 + 1 = 95.
    ASSERT_EQ(chars.size(), 95u);
    EXPECT_EQ(chars.begin()->first, 32);
    EXPECT_EQ(chars.rbegin()->first, 126);

    SDL_Surface* s = IMG_Load((kSource + "/resources/" + page).c_str());
    ASSERT_NE(s, nullptr) << page;
    EXPECT_EQ(s->w, common["scaleW"]);
    EXPECT_EQ(s->h, common["scaleH"]);
    SDL_FreeSurface(s);
    for (const auto& [id, r] : chars) {
        // A space draws nothing, so its box may be empty.
        if (id == ' ') continue;
        EXPECT_GT(r[2], 0) << id;
        EXPECT_LE(r[0] + r[2], common["scaleW"]) << id;
        EXPECT_LE(r[1] + r[3], common["scaleH"]) << id;
        for (const auto& [other, o] : chars) {
            // Codes ascend, so skipping those up to id compares each pair once and no glyph with
            // itself. Boxes without width cannot overlap anything.
            if (other <= id || o[2] == 0) continue;
            // Boxes may touch: one from x 0 with width 10 and another starting at x 10 pass,
            // because 10 < 10 is false.
            EXPECT_FALSE(r[0] < o[0] + o[2] && o[0] < r[0] + r[2] && r[1] < o[1] + o[3] && o[1] < r[1] + r[3])
                << "glyphs " << id << " and " << other << " overlap";
        }
    }
}

}  // namespace
