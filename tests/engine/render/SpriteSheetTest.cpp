/*
 * Exercises sprite sheet loading from plist text, XML or binary, through the shared frame cache,
 * and checks which frames, textures and log lines come out. The helpers below splice small sheets
 * together from strings, and the fixture gives the tests a real 128x64 texture to check rectangles
 * against. The caches are process-wide, so they are emptied around the fixture's tests. A table of
 * broken sheets drives one parameterised test that expects a refusal, a log line with the reason
 * and no added frames. A last group loads the project's own sheets from the resources folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "RenderTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "support/Files.h"

using namespace engine;

namespace {

// Both fragments go in as they are, without escaping or checking, so a test can place malformed
// XML inside an otherwise correct document.
std::string plist(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n" +
           frames + "</dict>\n<key>metadata</key><dict>\n" + metadata + "</dict>\n</dict></plist>\n";
}

// Writes one entry with the older key names (frame, offset, rotated). An empty source leaves the
// sourceSize key out altogether, which is how the fallback to the rectangle's own size gets
// tested.
std::string frame(const std::string& name, const std::string& rect, bool rotated = false,
                  const std::string& offset = "{0,0}", const std::string& source = "") {
    std::string s = "<key>" + name + "</key><dict>\n<key>frame</key><string>" + rect + "</string>\n";
    s += "<key>offset</key><string>" + offset + "</string>\n";
    s += std::string("<key>rotated</key>") + (rotated ? "<true/>" : "<false/>") + "\n";
    if (!source.empty()) s += "<key>sourceSize</key><string>" + source + "</string>\n";
    return s + "</dict>\n";
}

// The format entry comes before the texture name. The "unknown format" row relies on this order:
// it cuts the string at "<key>tex" to keep the texture and put its own format in front.
const std::string kMeta =
    "<key>format</key><integer>2</integer>\n"
    "<key>textureFileName</key><string>sheet.png</string>\n";

class SpriteSheetTest : public ::testing::Test {
protected:
    // An earlier test may have used the same sheet and texture keys, and a cached entry would be
    // returned in place of the file written here. The 128x64 size is the limit that the "reaches
    // outside" rows are measured against.
    void SetUp() override {
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        assets_.writePng("ui/sheet.png", rendertest::solidSurface(128, 64, {255, 255, 255, 255}));
    }
    void TearDown() override {
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        AutoreleasePool::getInstance().clear();
    }
    // Built before SetUp runs and destroyed after TearDown, so the files exist for the whole of a
    // test.
    rendertest::TempAssets assets_;
};

TEST_F(SpriteSheetTest, ReadsFramesOffsetsRotationAndTextureBesideTheSheet) {
    // The second rectangle has spaces after its commas and must read the same as the compact form.
    // Only the third entry gives a source size.
    assets_.writeText(
        "ui/sheet.plist",
        plist(frame("bh/0001", "{{0,0},{32,16}}") + frame("bh/0002", "{{32, 0}, {10, 20}}", true) +
                  frame("trimmed.png", "{{64,0},{40,20}}", false, "{3,-2.5}", "{50,30}"),
              kMeta));
    LogCapture log;
    // A failed load has to end the test here, because the lines below follow pointers to the
    // frames.
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui/sheet.plist"))
        << log.lines().size();
    EXPECT_TRUE(SpriteFrameCache::getInstance().isSheetLoaded("ui/sheet.plist"));

    SpriteFrame* a = SpriteFrameCache::getInstance().getSpriteFrameByName("bh/0001");
    SpriteFrame* b = SpriteFrameCache::getInstance().getSpriteFrameByName("bh/0002");
    SpriteFrame* c = SpriteFrameCache::getInstance().getSpriteFrameByName("trimmed.png");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->getRect(), Rect(0, 0, 32, 16));
    EXPECT_FALSE(a->isRotated());
    // The entry has no sourceSize, so the original size is the rectangle's own 32x16. The trimmed
    // frame below keeps its 50x30 although its rectangle is 40x20.
    EXPECT_EQ(a->getOriginalSize(), Size(32, 16));
    // A rotated frame reports its size as written, 10x20, and not the swapped size it takes up in
    // the texture.
    EXPECT_EQ(b->getRect(), Rect(32, 0, 10, 20));
    EXPECT_TRUE(b->isRotated());
    EXPECT_EQ(c->getOffset(), Vec2(3, -2.5f));
    EXPECT_EQ(c->getOriginalSize(), Size(50, 30));
    // One texture for the whole sheet, found next to the plist.
    EXPECT_EQ(a->getTexture(), c->getTexture());
    // The texture key is the sheet's folder joined to the name in the metadata: "ui/" and
    // "sheet.png".
    EXPECT_EQ(a->getTexture(), TextureCache::getInstance().getTextureForKey("ui/sheet.png"));
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 128);
}

TEST_F(SpriteSheetTest, ReadsTheNewerKeyNames) {
    // Written out by hand because frame() knows just the older names. The empty aliases array is
    // there to show that an additional key of another type does not spoil the entry.
    std::string f =
        "<key>f</key><dict><key>textureRect</key><string>{{1,2},{3,4}}</string>"
        "<key>spriteOffset</key><string>{1,1}</string><key>textureRotated</key><true/>"
        "<key>spriteSourceSize</key><string>{5,6}</string>"
        "<key>aliases</key><array/></dict>";
    // The second argument is the folder in which the texture name is looked up, the third the name
    // that log lines use for the sheet. No plist file is involved.
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithData(
        plist(f, "<key>format</key><integer>3</integer><key>textureFileName</key><string>sheet.png</string>"),
        "ui/", "mem"));
    SpriteFrame* fr = SpriteFrameCache::getInstance().getSpriteFrameByName("f");
    ASSERT_TRUE(fr);
    EXPECT_EQ(fr->getRect(), Rect(1, 2, 3, 4));
    EXPECT_TRUE(fr->isRotated());
    EXPECT_EQ(fr->getOffset(), Vec2(1, 1));
    EXPECT_EQ(fr->getOriginalSize(), Size(5, 6));
}

// A sheet converted to a binary plist gives the frames of its XML form.
TEST_F(SpriteSheetTest, BinarySheetGivesTheSameFrames) {
    // Holds copies of the values, not frame pointers, because the cache is emptied before the
    // second sheet is read and the first sheet's frames may be gone by then.
    struct Seen {
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
        bool operator==(const Seen&) const = default;
    };
    // Emptying the cache first means the binary sheet cannot pass on frames left by the XML one.
    // The checks are EXPECT because the ASSERT macros return void and cannot be used in a lambda
    // that returns a value. A missing frame makes the vector shorter, which the comparisons
    // outside then report.
    auto framesOf = [](const std::string& fixture) {
        SpriteFrameCache& cache = SpriteFrameCache::getInstance();
        cache.removeSpriteFrames();
        std::vector<Seen> seen;
        EXPECT_TRUE(cache.addSpriteFramesWithData(
            engine::test::readFile(std::string(KOBAR_SOURCE_DIR) + "/tests/data/sheets/" + fixture), "ui/",
            fixture));
        for (const char* name : {"a.png", "b.png"}) {
            SpriteFrame* f = cache.getSpriteFrameByName(name);
            EXPECT_TRUE(f) << fixture << " " << name;
            if (f) seen.push_back({f->getRect(), f->isRotated(), f->getOffset(), f->getOriginalSize()});
        }
        return seen;
    };
    const std::vector<Seen> xml = framesOf("two-frames.plist");
    // Guards the xml[1] accesses below. The rotation and offset are then pinned to real values, so
    // two readers that both fell back to defaults would not count as agreeing.
    ASSERT_EQ(xml.size(), 2u);
    EXPECT_TRUE(xml[1].rotated);
    EXPECT_EQ(xml[1].offset, Vec2(1, -0.5f));
    EXPECT_EQ(framesOf("two-frames-binary.plist"), xml);
}

TEST_F(SpriteSheetTest, LoadingTheSameSheetTwiceIsANoOp) {
    assets_.writeText("ui/sheet.plist", plist(frame("x", "{{0,0},{8,8}}"), kMeta));
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui/sheet.plist"));
    // Kept as a pointer on purpose: finding the same object after the second call shows that the
    // frame was not replaced.
    SpriteFrame* first = SpriteFrameCache::getInstance().getSpriteFrameByName("x");
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui/sheet.plist"));
    EXPECT_EQ(first, SpriteFrameCache::getInstance().getSpriteFrameByName("x"));
}

// What a scene hand-over does: a sheet stays whole while any of its frames shows, and goes with its
// texture once none does; asked for again, it is read again.
TEST_F(SpriteSheetTest, ASheetIsDroppedWholeOnceNoneOfItsFramesIsInUse) {
    assets_.writeText("ui/sheet.plist",
                      plist(frame("a", "{{0,0},{32,16}}") + frame("b", "{{32,0},{32,16}}"), kMeta));
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    TextureCache& textures = TextureCache::getInstance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("ui/sheet.plist"));
    // This reference plays the part of a sprite that still shows frame "a".
    RefPtr<SpriteFrame> shown = frames.getSpriteFrameByName("a");
    // Releases whatever references the pool still holds, since those would count as use and hide
    // what the cleanup does.
    AutoreleasePool::getInstance().clear();

    // Frames go first, then textures: a frame keeps its texture in use, so in the opposite order
    // the texture would outlive this pass.
    frames.removeUnusedSpriteFrames();
    textures.removeUnusedTextures();
    EXPECT_TRUE(frames.isSheetLoaded("ui/sheet.plist"));
    EXPECT_NE(frames.getSpriteFrameByName("b"), nullptr);  // unused, but its sheet is not
    EXPECT_NE(textures.getTextureForKey("ui/sheet.png"), nullptr);

    // With the last outside reference gone, the same two calls now take both frames, the loaded
    // mark and the texture.
    shown.reset();
    frames.removeUnusedSpriteFrames();
    textures.removeUnusedTextures();
    EXPECT_FALSE(frames.isSheetLoaded("ui/sheet.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("a"), nullptr);
    EXPECT_EQ(frames.getSpriteFrameByName("b"), nullptr);
    EXPECT_EQ(textures.getTextureForKey("ui/sheet.png"), nullptr);

    // Succeeds by reading the plist again, since the sheet no longer counts as loaded. Frame "b"
    // coming back proves that it was not treated as a repeated load.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("ui/sheet.plist"));
    EXPECT_NE(frames.getSpriteFrameByName("b"), nullptr);
}

TEST_F(SpriteSheetTest, MissingSheetIsFalseWithALine) {
    LogCapture log;
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui/none.plist"));
    EXPECT_TRUE(log.contains("engine: sprite sheet not found: ui/none.plist"));
    EXPECT_FALSE(SpriteFrameCache::getInstance().isSheetLoaded("ui/none.plist"));
}

// One row of the table. The xml string also carries binary plists, so it is a std::string, which
// can hold zero bytes. The two pointers refer to string literals and stay valid when the rows are
// copied.
struct BadSheet {
    const char* what;
    std::string xml;
    const char* logged;  // part of the line that must say what is wrong
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadSheet. Without it a failing row would be shown as raw bytes instead of its short description.
void PrintTo(const BadSheet& b, std::ostream* os) {
    *os << b.what;
}

// Runs while the tests are being registered, before any SetUp, so it may read the checked-in data
// but not the fixture's temporary files. Many rows put a correct frame before the broken one, to
// show that a sheet is refused as a whole and not up to its first error.
std::vector<BadSheet> badSheets() {
    const std::string good = frame("good", "{{0,0},{8,8}}");
    std::string full = plist(good + frame("late", "{{8,0},{8,8}}"), kMeta);
    std::string deep;
    // Opens 100000 dicts inside one another. The expected outcome is an ordinary refusal with a
    // log line, not a stack used up by recursion.
    for (int i = 0; i < 100000; ++i) deep += "<dict><key>k</key>";
    // Not const, because the last row edits it in place.
    std::string binary =
        engine::test::readFile(std::string(KOBAR_SOURCE_DIR) + "/tests/data/sheets/two-frames-binary.plist");
    // Rows are evaluated from top to bottom, so "binary cut short" copies its bytes before the
    // last row changes them; keep that order. The replacement "metadate" has the same eight
    // letters' length, which keeps the binary offsets valid. On the bounds rows: 120 + 9 = 129 is
    // past the width of 128, and the rotated 100x20 frame takes 20 across and 100 down, past the
    // height of 64, though it would fit unrotated.
    return {
        {"truncated", full.substr(0, full.size() / 2), "not well-formed XML"},
        {"empty", "", "not a plist (XML and binary \"bplist00\" plists are read): the file is empty"},
        {"not a plist", "<html><body/></html>", "XML plist: the root element is <html>, not <plist>"},
        {"no frames", "<plist><dict><key>metadata</key><dict>" + kMeta + "</dict></dict></plist>",
         "no \"frames\" dict"},
        {"frames is an array",
         "<plist><dict><key>frames</key><array/><key>metadata</key><dict>" + kMeta + "</dict></dict></plist>",
         "\"frames\" is not a dict"},
        {"frame is an integer", plist(good + "<key>bad</key><integer>4</integer>", kMeta),
         "frame \"bad\" is not a dict"},
        {"rect is an integer",
         plist(good + "<key>bad</key><dict><key>frame</key><integer>4</integer></dict>", kMeta),
         "bad \"frame\""},
        {"rect has three numbers", plist(good + frame("bad", "{{0,0},{8}}"), kMeta), "bad \"frame\""},
        {"rect has junk after it", plist(good + frame("bad", "{{0,0},{8,8}}x"), kMeta), "bad \"frame\""},
        {"rect is text", plist(good + frame("bad", "{{a,b},{c,d}}"), kMeta), "bad \"frame\""},
        {"huge number", plist(good + frame("bad", "{{0,0},{1e300,8}}"), kMeta), "bad \"frame\""},
        {"beyond any texture", plist(good + frame("bad", "{{0,0},{99999,8}}"), kMeta), "bad \"frame\""},
        {"infinite", plist(good + frame("bad", "{{0,0},{inf,8}}"), kMeta), "bad \"frame\""},
        {"not a number", plist(good + frame("bad", "{{0,0},{nan,8}}"), kMeta), "bad \"frame\""},
        {"negative size", plist(good + frame("bad", "{{0,0},{-8,8}}"), kMeta), "negative position or size"},
        {"negative position", plist(good + frame("bad", "{{-1,0},{8,8}}"), kMeta),
         "negative position or size"},
        {"negative source size", plist(good + frame("bad", "{{0,0},{8,8}}", false, "{0,0}", "{-5,5}"), kMeta),
         "negative source size"},
        {"bad offset", plist(good + frame("bad", "{{0,0},{8,8}}", false, "{{0,0}}"), kMeta),
         "bad \"offset\""},
        {"outside the texture", plist(good + frame("bad", "{{120,0},{9,8}}"), kMeta), "reaches outside"},
        {"rotated outside the texture", plist(good + frame("bad", "{{0,0},{100,20}}", true), kMeta),
         "reaches outside"},
        {"rotated is a string",
         plist(good + "<key>bad</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
                      "<key>rotated</key><string>yes</string></dict>",
               kMeta),
         "not <true/> or <false/>"},
        {"no rectangle",
         plist(good + "<key>bad</key><dict><key>offset</key><string>{0,0}</string></dict>", kMeta),
         "no \"frame\" rectangle"},
        {"key without value", plist(good + "<key>dangling</key>", kMeta), "key \"dangling\" has no value"},
        {"value without key", plist(good + "<string>x</string>", kMeta), "where a <key> belongs"},
        {"no metadata", "<plist><dict><key>frames</key><dict>" + good + "</dict></dict></plist>",
         "no \"metadata\""},
        {"no texture name", plist(good, "<key>format</key><integer>2</integer>"), "names no texture"},
        {"texture name is a number", plist(good, "<key>textureFileName</key><integer>1</integer>"),
         "is not a string"},
        {"texture outside the folder", plist(good, "<key>textureFileName</key><string>../x.png</string>"),
         "outside its folder"},
        {"absolute texture", plist(good, "<key>textureFileName</key><string>/etc/passwd</string>"),
         "outside its folder"},
        {"missing texture", plist(good, "<key>textureFileName</key><string>nothere.png</string>"),
         "texture that cannot be loaded"},
        {"unknown format",
         plist(good, "<key>format</key><integer>0</integer>" + kMeta.substr(kMeta.find("<key>tex"))),
         "unsupported format"},
        {"deep nesting", "<plist><dict><key>frames</key>" + deep + "</plist>", "not well-formed XML"},
        {"binary cut short", binary.substr(0, binary.size() - 40), "cannot be read: binary plist: "},
        {"binary without metadata", binary.replace(binary.find("metadata"), 8, "metadate"),
         "(binary plist) has no \"metadata\" dict"},
    };
}

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class BadSheetTest : public SpriteSheetTest, public ::testing::WithParamInterface<BadSheet> {};

TEST_P(BadSheetTest, IsRefusedWithALineAndAddsNothing) {
    const BadSheet& bad = GetParam();
    // Has to exist before the call, or the line to be checked would not be captured.
    LogCapture log;
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithData(bad.xml, "ui/", "ui/bad.plist"));
    // The sheet's name and the reason are checked separately, and the whole log is printed on a
    // failure so that a changed wording is easy to see.
    EXPECT_TRUE(log.containsSubstring("sprite sheet ui/bad.plist")) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.containsSubstring(bad.logged)) << ::testing::PrintToString(log.lines());
    // A bad sheet changes nothing: not even its good frames are added.
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("good"), nullptr);
}

// The rows get their position as test name, so a row added in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Hostile, BadSheetTest, ::testing::ValuesIn(badSheets()));

// Whatever sheets the asset tool has made load as they are, every frame they name included.
TEST(ShippedSheets, EverySheetInResourcesLoads) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(KOBAR_SOURCE_DIR) / "resources";
    // This test has no fixture, so it has to put the shared search paths back itself.
    auto saved = FileUtils::getInstance().getSearchPaths();
    FileUtils::getInstance().setSearchPaths({root.string()});
    int sheets = 0;
    // With an error code a missing resources folder gives an empty walk instead of an exception,
    // and the test ends as skipped.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (entry.path().extension() != ".plist") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string xml = text.str();
        if (xml.find("<key>frames</key>") == std::string::npos) continue;  // particle plists
        // The path is taken relative to the root because the root is the single search path set
        // above.
        const std::string name = fs::relative(entry.path(), root).string();
        LogCapture log;
        // EXPECT and not ASSERT: an early return would skip the cleanup at the end, and the
        // remaining sheets would go unchecked.
        EXPECT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(name))
            << name << ": " << ::testing::PrintToString(log.lines());
        // Each frame key of the sheet is in the cache now.
        const std::string dictOpen = "<dict>";
        // A plain text scan, independent of the plist reader under test. It starts at the frames
        // key and steps from one <key> to the next.
        for (std::size_t at = xml.find("<key>frames</key>");
             (at = xml.find("<key>", at + 1)) != std::string::npos;) {
            std::size_t end = xml.find("</key>", at);
            // The 5 is the length of "<key>" and the 6 below that of "</key>". For
            // "<key>a.png</key>" at 0, end is 10 and the key is the 5 characters from position 5.
            std::string key = xml.substr(at + 5, end - at - 5);
            std::size_t next = xml.find_first_not_of(" \t\r\n", end + 6);
            if (key == "metadata") break;
            // A key followed by a dict names a frame; keys such as offset or rotated are followed
            // by a value of another type and are passed over.
            if (xml.compare(next, dictOpen.size(), dictOpen) == 0 && key != "frames") {
                EXPECT_TRUE(SpriteFrameCache::getInstance().getSpriteFrameByName(key)) << name << " " << key;
            }
        }
        ++sheets;
    }
    SpriteFrameCache::getInstance().removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    AutoreleasePool::getInstance().clear();
    FileUtils::getInstance().setSearchPaths(saved);
    // Comes last because GTEST_SKIP returns from the test, and the shared state must be restored
    // by then.
    if (sheets == 0) GTEST_SKIP() << "no sprite sheets in resources/ yet";
}

// Goes through the file path, where the loaded mark is kept. Were a refused sheet marked, a second
// request would report success without any frames.
TEST_F(SpriteSheetTest, BadFileIsNotMarkedLoaded) {
    assets_.writeText("ui/bad.plist", plist(frame("bad", "{{0,0},{-8,8}}"), kMeta));
    LogCapture log;
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui/bad.plist"));
    EXPECT_FALSE(SpriteFrameCache::getInstance().isSheetLoaded("ui/bad.plist"));
}

}  // namespace
