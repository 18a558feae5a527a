// kobar-preview as a designer meets it: each kind of input becomes a PNG of the right size with
// its pixels where they belong, the options change what is drawn, and every bad input ends with
// one error line and a non-zero exit, never a crash or a half-written picture.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(KOBAR_BINARY_DIR) + "/kobar-preview";
const std::string kSource = KOBAR_SOURCE_DIR;
const std::string kData = kSource + "/tests/data";

struct RunResult {
    int status = -1;       // exit status, -1 when it did not exit normally
    bool crashed = false;  // ended by a signal
    std::string out, err;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

using TempDir = engine::test::ScratchDir;
using engine::test::readFile;
using engine::test::writeFile;

RunResult runPreview(const std::vector<std::string>& args) {
    TempDir logs;
    std::string command = quote(kTool);
    for (const std::string& a : args) command += " " + quote(a);
    command += " >" + quote((logs / "out").string()) + " 2>" + quote((logs / "err").string());
    RunResult r;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    // The shell reports a child killed by a signal as 128 + the signal.
    r.crashed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128);
    r.out = readFile(logs / "out");
    r.err = readFile(logs / "err");
    return r;
}

int lineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

struct Rgb {
    int r, g, b;
};

// A written picture, read back as RGBA.
class Picture {
public:
    explicit Picture(const fs::path& png) {
        SDL_Surface* raw = IMG_Load(png.c_str());
        if (!raw) return;
        surface_.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(raw);
    }
    bool valid() const { return surface_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    // Pixel (x, y) counted from the top-left, as in the file.
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    bool near(int x, int y, Rgb c, int tolerance = 40) const {
        const Rgb p = at(x, y);
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
               std::abs(p.b - c.b) <= tolerance;
    }
    // Pixels of the box [x0, x1) x [y0, y1) that differ from `bg`.
    int countOther(Rgb bg, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !near(x, y, bg, 8);
        return n;
    }
    int countOther(Rgb bg) const { return countOther(bg, 0, 0, width(), height()); }
    int countNear(Rgb c, int tolerance = 40) const {
        int n = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) n += near(x, y, c, tolerance);
        return n;
    }

private:
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> surface_;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{48, 48, 48};  // the default background of everything but layouts
constexpr Rgb kRed{220, 0, 0};
constexpr Rgb kGreen{0, 200, 0};

// A picture of solid rectangles, for a skeleton page or a sheet made in the test.
struct Block {
    int x, y, w, h;
    Rgb color;
};
void writePng(const fs::path& path, int w, int h, const std::vector<Block>& blocks) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    for (const Block& b : blocks) {
        SDL_Rect r{b.x, b.y, b.w, b.h};
        SDL_FillRect(s, &r,
                     SDL_MapRGBA(s->format, static_cast<Uint8>(b.color.r), static_cast<Uint8>(b.color.g),
                                 static_cast<Uint8>(b.color.b), 255));
    }
    fs::create_directories(path.parent_path());
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

class PreviewTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(kTool)) << "build the kobar-preview target first"; }

    // Runs the tool and expects a picture; returns it.
    Picture draw(const std::vector<std::string>& args) {
        RunResult r = runPreview(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.crashed);
        last_ = r;
        return Picture(args.at(1));
    }

    // The tiny test skeleton with a page picture: body green, arm orange, the red skin's body red,
    // the hat blue (the fixture's atlas names these regions).
    fs::path tinySkeleton() {
        for (const char* f : {"tiny.json", "tiny.atlas"})
            fs::copy_file(kData + "/skeletons/" + f, dir_ / f, fs::copy_options::overwrite_existing);
        writePng(dir_ / "tiny.png", 64, 32,
                 {{0, 0, 10, 20, kGreen},
                  {10, 0, 4, 16, {255, 128, 0}},
                  {20, 0, 10, 20, kRed},
                  {32, 0, 4, 8, {0, 0, 255}},
                  {40, 0, 6, 8, {255, 255, 255}}});
        return dir_ / "tiny.json";
    }

    // A two-frame sheet: "red" and "blue", 32 x 32 each.
    fs::path twoFrameSheet() {
        writePng(dir_ / "sheet.png", 64, 32, {{0, 0, 32, 32, kRed}, {32, 0, 32, 32, {0, 0, 230}}});
        auto frame = [](const char* name, int x) {
            return std::string("<key>") + name + "</key><dict><key>frame</key><string>{{" +
                   std::to_string(x) +
                   ",0},{32,32}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                   "<key>sourceColorRect</key><string>{{0,0},{32,32}}</string><key>sourceSize</key>"
                   "<string>{32,32}</string></dict>";
        };
        writeFile(
            dir_ / "sheet.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
            "version=\"1.0\"><dict><key>frames</key><dict>" +
                frame("red", 0) + frame("blue", 32) +
                "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                "<key>textureFileName</key><string>sheet.png</string><key>size</key><string>{64,32}</string>"
                "</dict></dict></plist>\n");
        return dir_ / "sheet.plist";
    }

    std::string out(const std::string& name) { return (dir_ / name).string(); }

    TempDir dir_;
    RunResult last_;
};

// --- layouts ---------------------------------------------------------------------------------------

TEST_F(PreviewTool, LayoutFrameSetsTheTimeline) {
    const std::string layout = kData + "/preview/moving.json";
    Picture built = draw({layout, out("built.png")});
    ASSERT_TRUE(built.valid());
    EXPECT_EQ(built.width(), 1920);
    EXPECT_EQ(built.height(), 1080);
    EXPECT_TRUE(built.near(200, 540, kRed));
    EXPECT_TRUE(built.near(960, 540, kBlack, 8));
    EXPECT_TRUE(built.near(960, 60, kGreen));  // the band at the top (design y 960..1080)

    Picture mid = draw({layout, out("mid.png"), "--frame", "30"});
    EXPECT_TRUE(mid.near(960, 540, kRed));
    EXPECT_TRUE(mid.near(200, 540, kBlack, 8));
    EXPECT_TRUE(mid.near(960, 60, kGreen));

    // Past the end the square rests on its last key, and the tool says the frame is past the end.
    Picture past = draw({layout, out("past.png"), "--frame", "90"});
    EXPECT_TRUE(past.near(1720, 540, kRed));
    EXPECT_NE(last_.err.find("past the timeline's end (60)"), std::string::npos) << last_.err;
}

TEST_F(PreviewTool, LayoutSizeStretchesTheDesignArea) {
    Picture small =
        draw({kData + "/preview/moving.json", out("small.png"), "--frame", "60", "--size", "480x270"});
    ASSERT_TRUE(small.valid());
    EXPECT_EQ(small.width(), 480);
    EXPECT_EQ(small.height(), 270);
    EXPECT_TRUE(small.near(430, 135, kRed));  // design (1720, 540) a quarter across and up
    EXPECT_TRUE(small.near(50, 135, kBlack, 8));
    EXPECT_TRUE(small.near(240, 10, kGreen));
}

TEST_F(PreviewTool, LayoutByTheGamesNameUnderResources) {
    fs::create_directories(dir_ / "res/layouts");
    fs::copy_file(kData + "/preview/moving.json", dir_ / "res/layouts/Moving.json");
    Picture p = draw({"Moving.csb", out("named.png"), "--resources", (dir_ / "res").string(), "--frame", "30",
                      "--background", "102030"});
    ASSERT_TRUE(p.valid());
    EXPECT_TRUE(p.near(960, 540, kRed));
    EXPECT_TRUE(p.near(200, 540, {16, 32, 48}, 2));
}

// --- skeletons -------------------------------------------------------------------------------------

TEST_F(PreviewTool, SkeletonSkinAnimationAndScale) {
    const std::string json = tinySkeleton().string();
    Picture setup = draw({json, out("setup.png")});
    ASSERT_TRUE(setup.valid());
    EXPECT_GT(setup.countNear(kGreen), 100);  // the 10 x 20 body
    EXPECT_EQ(setup.countNear(kRed), 0);
    EXPECT_TRUE(setup.near(0, 0, kGrey, 2));

    Picture red = draw({json, out("red.png"), "--skin", "red"});
    EXPECT_GT(red.countNear(kRed), 100);
    EXPECT_EQ(red.countNear(kGreen), 0);

    // "wave" moves the body by (10, 20) and doubles it across by t = 1: a wider, taller picture.
    Picture start = draw({json, out("wave0.png"), "--animation", "wave", "--time", "0"});
    Picture end = draw({json, out("wave1.png"), "--animation", "wave", "--time", "0.99"});
    EXPECT_EQ(start.width(), setup.width());
    EXPECT_GT(end.width(), start.width());
    EXPECT_GT(end.countNear(kGreen), start.countNear(kGreen) * 3 / 2);

    // Played once: past its end (1 s) the animation rests on its last pose, and a note says so.
    draw({json, out("wave-end.png"), "--animation", "wave", "--time", "1"});
    draw({json, out("wave-later.png"), "--animation", "wave", "--time", "4"});
    EXPECT_EQ(readFile(out("wave-end.png")), readFile(out("wave-later.png")));
    EXPECT_NE(last_.err.find("past the end of \"wave\" (1 s)"), std::string::npos) << last_.err;
    EXPECT_NE(readFile(out("wave-end.png")), readFile(out("wave0.png")));

    Picture big = draw({json, out("big.png"), "--scale", "3"});
    EXPECT_NEAR(big.width() - 32, (setup.width() - 32) * 3, 3);
    EXPECT_NEAR(big.height() - 32, (setup.height() - 32) * 3, 3);
}

TEST_F(PreviewTool, SkeletonStemFromTheGamesResources) {
    Picture walk = draw({"rider", out("rider.png"), "--animation", "walk", "--time", "0.4"});
    ASSERT_TRUE(walk.valid());
    EXPECT_GT(walk.countOther(kGrey), walk.width() * walk.height() / 4);
    Picture still = draw({"rider", out("still.png"), "--animation", "walk", "--time", "0"});
    EXPECT_NE(readFile(out("rider.png")), readFile(out("still.png")));
}

// --- particle systems ------------------------------------------------------------------------------

TEST_F(PreviewTool, ParticlesAfterTheGivenTime) {
    const std::string burst = kData + "/particles/burst.plist";
    Picture early = draw({burst, out("early.png"), "--time", "0.3"});
    ASSERT_TRUE(early.valid());
    EXPECT_GT(early.countOther(kGrey), 100);

    // It emits for 0.5 s and each particle lives 2 s: at 3 s nothing is left to draw.
    Picture late = draw({burst, out("late.png"), "--time", "3", "--size", "200x150"});
    EXPECT_EQ(late.width(), 200);
    EXPECT_EQ(late.height(), 150);
    EXPECT_EQ(late.countOther(kGrey), 0);
    EXPECT_NE(last_.err.find("no particle is alive"), std::string::npos) << last_.err;

    // A longer run has spread further: its fitted picture is larger.
    Picture later = draw({burst, out("later.png"), "--time", "1.5"});
    EXPECT_GT(later.width() * later.height(), early.width() * early.height());
}

// --- sprite sheets ---------------------------------------------------------------------------------

TEST_F(PreviewTool, SheetShowsEveryFrameWithItsName) {
    const std::string sheet = twoFrameSheet().string();
    // With the game's font the names are drawn under the frames (white letters).
    Picture named = draw({sheet, out("named.png")});
    ASSERT_TRUE(named.valid());
    EXPECT_GE(named.countNear(kRed, 10), 32 * 32);
    EXPECT_GE(named.countNear({0, 0, 230}, 10), 32 * 32);
    EXPECT_GT(named.countNear({255, 255, 255}, 30), 20);

    // Without it the frames still show, and a note says why the names are missing.
    Picture plain = draw({sheet, out("plain.png"), "--resources", dir_.path().string()});
    EXPECT_GE(plain.countNear(kRed, 10), 32 * 32);
    EXPECT_EQ(plain.countNear({255, 255, 255}, 30), 0);
    EXPECT_NE(last_.err.find("frame names are not drawn"), std::string::npos) << last_.err;
}

// --- bitmap fonts ----------------------------------------------------------------------------------

TEST_F(PreviewTool, FontSampleTextAndLineBreaks) {
    const std::string font = kData + "/fonts/test.fnt";
    Picture one = draw({font, out("one.png"), "--text", "AB"});
    ASSERT_TRUE(one.valid());
    EXPECT_GT(one.countOther(kGrey), 50);
    // "\n" typed as two characters breaks the line: one more line height (20), same width.
    Picture two = draw({font, out("two.png"), "--text", "AB\\nAB"});
    EXPECT_EQ(two.width(), one.width());
    EXPECT_EQ(two.height(), one.height() + 20);

    Picture game = draw({"defenderfont.fnt", out("game.png")});
    EXPECT_GT(game.width(), 800);  // the alphabet on a line at 60 pt
    EXPECT_GT(game.countNear({255, 255, 255}, 30), 5000);
}

// The README's pictures come from docs/samples: they must keep drawing without a missing file.
TEST_F(PreviewTool, DocsSamplesDrawWithoutNotes) {
    const std::string samples = kSource + "/docs/samples/";
    Picture layout = draw({samples + "sample.json", out("sample.png"), "--frame", "90"});
    EXPECT_EQ(last_.err, "");
    EXPECT_GT(layout.countOther(kBlack), 1920 * 1080 / 2);
    Picture fire = draw({samples + "fire.plist", out("fire.png"), "--time", "2"});
    EXPECT_EQ(last_.err, "");
    EXPECT_GT(fire.countOther(kGrey), fire.width() * fire.height() / 4);
}

// Designers' forms of an asset draw as the form our tools write: the fire with its picture inside
// the plist, the game's font as XML, the test font as binary; and the binary-plist sheet sample
// shows both its frames, the turned one upright.
TEST_F(PreviewTool, OtherFormsDrawTheSamePicture) {
    const std::string samples = kSource + "/docs/samples/";
    const std::vector<std::vector<std::string>> pairs = {
        {samples + "fire.plist", samples + "fire-embedded.plist", "--time", "2"},
        {"defenderfont.fnt", samples + "defenderfont-xml.fnt", "--text", "Wall +275"},
        {kData + "/fonts/test.fnt", kData + "/fonts/test-binary.fnt", "--text", "AB+0"},
        {kData + "/fonts/test.fnt", kData + "/fonts/test-xml.fnt", "--text", "AB+0"},
    };
    int n = 0;
    for (const auto& pair : pairs) {
        const std::vector<std::string> options(pair.begin() + 2, pair.end());
        auto args = [&](const std::string& input, const std::string& png) {
            std::vector<std::string> a = {input, png};
            a.insert(a.end(), options.begin(), options.end());
            return a;
        };
        Picture today = draw(args(pair[0], out("today" + std::to_string(n) + ".png")));
        Picture other = draw(args(pair[1], out("other" + std::to_string(n) + ".png")));
        EXPECT_EQ(last_.err, "") << pair[1];
        ++n;
        ASSERT_TRUE(today.valid() && other.valid()) << pair[1];
        ASSERT_EQ(other.width(), today.width()) << pair[1];
        ASSERT_EQ(other.height(), today.height()) << pair[1];
        EXPECT_GT(today.countOther(kGrey), 50) << pair[0];
        int differ = 0;
        for (int y = 0; y < today.height(); ++y)
            for (int x = 0; x < today.width(); ++x) differ += !other.near(x, y, today.at(x, y), 0);
        EXPECT_EQ(differ, 0) << pair[1];
    }

    Picture sheet = draw({samples + "sheet-binary.plist", out("sheet.png")});
    EXPECT_EQ(last_.err, "");
    // The bar is green, 500 x 40, shown at most 192 wide: upright, one row holds a long run of
    // green; turned, no row would hold more than its 15-pixel height.
    int widest = 0;
    for (int y = 0; y < sheet.height(); ++y) {
        int row = 0;
        for (int x = 0; x < sheet.width(); ++x) row += sheet.near(x, y, {105, 168, 57}, 30);
        widest = std::max(widest, row);
    }
    EXPECT_GT(widest, 150);
}

// --- every kind at a chosen size -------------------------------------------------------------------

TEST_F(PreviewTool, EveryKindHonoursTheSize) {
    const std::vector<std::vector<std::string>> inputs = {
        {kData + "/preview/moving.json", "--frame", "30"},    {tinySkeleton().string()},
        {kData + "/particles/steady.plist", "--time", "0.5"}, {twoFrameSheet().string()},
        {kData + "/fonts/test.fnt", "--text", "AB"},
    };
    int i = 0;
    for (const auto& input : inputs) {
        const std::string png = out("sized" + std::to_string(i++) + ".png");
        std::vector<std::string> args = {input[0], png, "--size", "320x200", "--background", "203040"};
        args.insert(args.end(), input.begin() + 1, input.end());
        Picture p = draw(args);
        ASSERT_TRUE(p.valid()) << input[0];
        EXPECT_EQ(p.width(), 320) << input[0];
        EXPECT_EQ(p.height(), 200) << input[0];
        // Centred: something drawn in the middle third, the corner left as background.
        EXPECT_GT(p.countOther({32, 48, 64}, 107, 67, 213, 133), 0) << input[0];
        EXPECT_TRUE(p.near(0, 199, {32, 48, 64}, 2)) << input[0];
    }
}

// --- bad input -------------------------------------------------------------------------------------

TEST_F(PreviewTool, BadInputIsOneErrorLineAndNoPicture) {
    writeFile(dir_ / "empty.plist", "");
    writeFile(dir_ / "cut.plist", "<?xml version=\"1.0\"?><plist><dict><key>frames</key><dict><key>a");
    writeFile(dir_ / "neither.plist",
              "<plist version=\"1.0\"><dict><key>colour</key><string>red</string></dict></plist>");
    writeFile(dir_ / "neither.json", "{\"name\": \"x\"}");
    writeFile(dir_ / "wrongtype.json", "{\"root\": {\"type\": \"Sprite\", \"position\": \"left\"}}");
    writeFile(dir_ / "bad.fnt", "info face=\"x\" size=abc\ncommon lineHeight=-5\n");
    writeFile(dir_ / "nopage.fnt",
              "info face=\"x\" size=20\ncommon lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
              "page id=0 file=\"missing.png\"\nchars count=1\n"
              "char id=65 x=0 y=0 width=10 height=16 xoffset=0 yoffset=0 xadvance=12 page=0 chnl=15\n");
    writeFile(dir_ / "notexture.plist",
              "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>10</integer>"
              "<key>particleLifespan</key><real>1</real></dict></plist>");
    writeFile(dir_ / "lonely.json", readFile(kData + "/skeletons/tiny.json"));  // no atlas beside it
    const std::string font = kData + "/fonts/test.fnt";
    const std::string layout = kData + "/preview/moving.json";
    const std::string png = out("never.png");

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{font}, 2, "no OUT.png given"},
        {{font, png, "extra"}, 2, "unexpected argument \"extra\""},
        {{font, png, "--bogus"}, 2, "unknown option --bogus"},
        {{font, png, "--text"}, 2, "--text needs a value"},
        {{layout, png, "--frame", "abc"}, 2, "--frame must be a whole number"},
        {{layout, png, "--frame", "-3"}, 2, "--frame must be a whole number"},
        {{layout, png, "--frame", "2", "--frame", "3"}, 2, "--frame given twice"},
        {{font, png, "--scale", "0"}, 2, "--scale must be a number above 0"},
        {{font, png, "--size", "100"}, 2, "--size must be WxH"},
        {{font, png, "--size", "0x10"}, 2, "--size must be WxH"},
        {{font, png, "--size", "20000x10"}, 2, "--size must be WxH"},
        {{font, png, "--background", "red"}, 2, "--background must be six hex digits"},
        {{font, png, "--resources", "/no/such/folder"}, 2, "is not a folder"},
        {{font, png, "--frame", "3"}, 2, "--frame does not apply to a bitmap font"},
        {{layout, png, "--animation", "walk"}, 2, "--animation does not apply to a layout"},
        {{kData + "/particles/burst.plist", png, "--time", "inf"}, 2, "--time must be a number of seconds"},
        {{kData + "/particles/burst.plist", png, "--time", "1e9"}, 2, "--time must be a number of seconds"},
        {{"no-such-thing.json", png}, 1, "cannot find no-such-thing.json"},
        {{dir_.path().string(), png}, 1, "is a folder"},
        {{font, "/no/such/folder/out.png"}, 1, "cannot write /no/such/folder/out.png"},
        {{(dir_ / "empty.plist").string(), png}, 1, "is empty"},
        {{(dir_ / "cut.plist").string(), png}, 1, "XML plist: not well-formed XML at line 1"},
        {{(dir_ / "neither.plist").string(), png}, 1, "neither \"frames\""},
        {{(dir_ / "neither.json").string(), png}, 1, "neither \"root\""},
        {{kData + "/layouts/Broken.json", png}, 1, "is not valid JSON"},
        {{(dir_ / "wrongtype.json").string(), png}, 1, "cannot load layout"},
        {{(dir_ / "bad.fnt").string(), png}, 1, "cannot load bitmap font"},
        {{(dir_ / "nopage.fnt").string(), png}, 1, "cannot be loaded"},
        {{(dir_ / "notexture.plist").string(), png}, 1, "has no texture to draw with"},
        {{(dir_ / "lonely.json").string(), png}, 1, "has no atlas beside it"},
        {{kData + "/skeletons/tiny.json", png}, 1, "cannot load page image tiny.png"},
        {{kData + "/fonts/test.png", png}, 1, "cannot tell what"},
        {{"rider", png, "--animation", "fly"}, 1, "has no animation \"fly\" (animations: walk"},
        {{"rider", png, "--skin", "purple"}, 1, "has no skin \"purple\""},
        {{"rider", png, "--time", "1"}, 1, "--time needs --animation"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        RunResult r = runPreview(c.args);
        EXPECT_FALSE(r.crashed) << shown;
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
        EXPECT_EQ(lineCount(r.err), 1) << shown << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("kobar-preview: ", 0), 0u) << shown << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
        EXPECT_FALSE(fs::exists(png)) << shown;
    }
}

TEST_F(PreviewTool, NoArgumentsPrintTheUsage) {
    RunResult r = runPreview({});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("usage: kobar-preview INPUT OUT.png", 0), 0u) << r.err;
    RunResult help = runPreview({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--animation NAME"), std::string::npos) << help.out;
}

}  // namespace
