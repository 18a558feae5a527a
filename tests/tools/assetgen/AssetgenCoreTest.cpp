// The pieces of assetgen on their own: template expressions and tags, sheet packing and its
// plist, the manifest and sound recipe readers.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "engine/testing/TempFolder.h"
#include "tools/assetgen/Expression.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/SoundRecipe.h"
#include "tools/assetgen/SpriteSheet.h"
#include "tools/assetgen/SvgTemplate.h"

using namespace assetgen;

namespace {

// Exercises the asset generator's building blocks inside the test process, mostly through tables
// of input text and expected outcome. Each loop feeds a text to the evaluator, the template
// expander or one of the two readers, then compares the value, or looks for a fragment in the
// error string. Failure shows twice, as a false or empty result and as a message in the error
// argument, and the rejecting tests check both. Sheet packing is checked on small pictures drawn
// in memory, by reading back placements, pixels and the plist. No state passes from one test to
// another.
struct ExprCase {
    const char* text;
    double value;
};

TEST(AssetgenExpression, EvaluatesTheTemplateLanguage) {
    // A few rows pin down rules that differ from C or are easy to break. A remainder takes the
    // sign of the divisor, so -7 % 3 is 2. Angles are in degrees. The conditional nests to the
    // right: 0 ? 4 : 2 > 1 ? 6 : 7 skips 4 and then picks 6. seg gives the position within a range
    // and stops at 0 and 1, so -1 in 0 to 10 gives 0 and 11 gives 1.
    const ExprCase cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"7 % 3", 1},
        {"-7 % 3", 2},
        {"2 < 3 && 3 < 2", 0},
        {"2 < 3 || 3 < 2", 1},
        {"!0 + !5", 1},
        {"1 ? 4 : 5", 4},
        {"0 ? 4 : 2 > 1 ? 6 : 7", 6},
        {"seg(5, 0, 10)", 0.5},
        {"seg(-1, 0, 10)", 0},
        {"seg(11, 0, 10)", 1},
        {"clamp(12, 0, 10)", 10},
        {"lerp(10, 20, 0.25)", 12.5},
        {"cos(180)", -1},
        {"sin(90) * x", 4},
        {"smooth(0.5)", 0.5},
        {"easeout(1)", 1},
        {"pow(2, 10)", 1024},
        {"max(x, 9) - min(x, 9)", 5},
        {"1.5e2", 150},
    };
    // With x at 4, max(x, 9) - min(x, 9) is 9 - 4 = 5, and sin(90) * x is 1 * 4.
    Scope scope{{"x", 4}};
    for (const auto& c : cases) {
        std::string error;
        auto v = evaluate(c.text, scope, error);
        // Has to stop the test here, because the next check dereferences the optional.
        ASSERT_TRUE(v.has_value()) << c.text << ": " << error;
        EXPECT_NEAR(*v, c.value, 1e-9) << c.text;
    }
}

TEST(AssetgenExpression, RejectsBadExpressionsWithTheirText) {
    // y is unknown because the scope passed in is empty, min needs more than one argument, and
    // division by zero is an error rather than infinity.
    const char* bad[] = {"1 +", "foo(1)", "y * 2", "1 / 0", "min(1)", "(1 + 2", "3 $ 4", "rnd()"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(evaluate(text, {}, error).has_value()) << text;
        // The message has to quote the whole expression, not just the token that failed.
        EXPECT_NE(error.find(text), std::string::npos) << error;
    }
}

// Numbers keep at most three decimals and lose trailing zeros, so 1/3 becomes 0.333 and 0.1 + 0.2,
// which is slightly above 0.3 in binary, becomes 0.3. A small negative that rounds to zero must
// not print as -0, and NaN prints as 0 so that it cannot end up in a drawing.
TEST(AssetgenExpression, FormatsNumbersTheSameWayEveryTime) {
    EXPECT_EQ(formatNumber(3), "3");
    EXPECT_EQ(formatNumber(-12), "-12");
    EXPECT_EQ(formatNumber(2.5), "2.5");
    EXPECT_EQ(formatNumber(1.0 / 3.0), "0.333");
    EXPECT_EQ(formatNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(formatNumber(-0.0001), "0");
    EXPECT_EQ(formatNumber(std::nan("")), "0");
}

// The second argument is the number of values in the array. The draw depends on those values
// alone, so the same arguments must give the same result.
TEST(AssetgenExpression, RandomDrawsAreStableAndSpread) {
    const double a[] = {3, 7};
    const double b[] = {3, 8};
    const double c[] = {7, 3};
    EXPECT_EQ(hashToUnit(a, 2), hashToUnit(a, 2));
    EXPECT_NE(hashToUnit(a, 2), hashToUnit(b, 2));
    EXPECT_NE(hashToUnit(a, 2), hashToUnit(c, 2));  // the order of the arguments counts
    double sum = 0;
    // The inputs 0 to 999 are fixed, so the mean does not vary from run to run. For evenly spread
    // values it would stray from 0.5 by about 0.009, which leaves the 0.05 tolerance ample room.
    for (int i = 0; i < 1000; ++i) {
        double v[] = {static_cast<double>(i)};
        double r = hashToUnit(v, 1);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
    }
    EXPECT_NEAR(sum / 1000, 0.5, 0.05);
}

// Also serves the manifest and sound recipe tests. In the expansion test the second field is the
// complete output, while in the rejecting tests it is only a fragment that the error must contain.
struct TemplateCase {
    const char* text;
    const char* expected;
};

TEST(AssetgenTemplate, ExpandsTags) {
    // Loops include both ends: 1, 3 gives three rounds, and 0, 1, 0.5 gives 0, 0.5 and 1. Without
    // a step the loop counts upwards, so 1, 0 runs no round at all. Tags for let and notes leave
    // nothing in the output.
    const TemplateCase cases[] = {
        {"a{{1 + 1}}b", "a2b"},
        {"{{let x = 3}}{{x * x}}", "9"},
        {"{{for i = 1, 3}}{{i}},{{end}}", "1,2,3,"},
        {"{{for i = 3, 1, -1}}{{i}}{{end}}", "321"},
        {"{{for i = 0, 1, 0.5}}[{{i}}]{{end}}", "[0][0.5][1]"},
        {"{{for i = 1, 0}}never{{end}}done", "done"},
        {"{{if v == 1}}one{{elif v == 2}}two{{else}}many{{end}}", "two"},
        {"{{if v > 5}}big{{else}}small{{end}}", "small"},
        {"{{# a note }}x", "x"},
        {"{{for i = 1, 4}}{{if i % 2 == 0}}{{i}}{{end}}{{end}}", "24"},
        {"<path d=\"M{{v}} 0\"/>", "<path d=\"M2 0\"/>"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that a variable set by one template cannot help the next one
        // pass. With v at 2 the elif branch is the one taken.
        Scope scope{{"v", 2}};
        std::string out, error;
        ASSERT_TRUE(expandTemplate(c.text, "t.svg", "/nonexistent", scope, out, error))
            << c.text << ": " << error;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(AssetgenTemplate, ReportsFaultsWithFileAndLine) {
    // Lines count from 1, so a tag after one newline is reported at t.svg:2. The include case
    // fails because the folder given below does not exist.
    const TemplateCase cases[] = {
        {"x\n{{if 1}}y", "t.svg:2: if without end"},
        {"line one\n{{q}}", "t.svg:2: unknown variable 'q'"},
        {"{{end}}", "without a matching if or for"},
        {"{{include \"missing.svg\"}}", "cannot read include 'missing.svg'"},
        {"{{for i = 0, 1, 0}}{{end}}", "step of 0"},
        {"{{1 + 2", "'{{' without '}}'"},
        {"{{let = 2}}{{let x 2}}", "let needs"},
    };
    for (const auto& c : cases) {
        Scope scope;
        std::string out, error;
        EXPECT_FALSE(expandTemplate(c.text, "t.svg", "/nonexistent", scope, out, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(AssetgenTemplate, IncludesShareTheScope) {
    engine::TempFolder scratch;  // a fixed name would be shared by two runs at once
    const std::filesystem::path dir = scratch.path();
    // An ofstream does not create folders, so without this the part would not be written and the
    // include would fail.
    std::filesystem::create_directories(dir / "common");
    // The part reads w from its caller and leaves back behind for it. 5 * 2 gives [10], the let
    // prints nothing, and {{back}} after the include then gives 7.
    std::ofstream(dir / "common" / "part.svg") << "[{{w * 2}}]{{let back = 7}}";
    Scope scope{{"w", 5}};
    std::string out, error;
    ASSERT_TRUE(
        expandTemplate("<{{include \"common/part.svg\"}}{{back}}>", "t.svg", dir.string(), scope, out, error))
        << error;
    EXPECT_EQ(out, "<[10]7>");
}

// A frame with an opaque w x h block of one colour at (x, y) on a transparent picture.
Image blockFrame(int width, int height, PixelRect block, uint8_t red) {
    // Only the block is painted, so the rest relies on a new Image being transparent. The block
    // must lie within the picture.
    Image img(width, height);
    for (int y = block.y; y < block.y + block.h; ++y)
        for (int x = block.x; x < block.x + block.w; ++x) {
            uint8_t* p = img.pixel(x, y);
            // Red is the only channel that differs between frames, so it tells later which frame a
            // texture pixel came from.
            p[0] = red;
            p[1] = 10;
            p[2] = 20;
            p[3] = 255;
        }
    return img;
}

// Edges are half open: a box from x 0 with width 4 and another starting at x 4 touch but do not
// overlap, since 4 < 4 is false.
bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(AssetgenSpriteSheet, TrimsSharesIdenticalFramesAndWritesThePlist) {
    std::vector<SheetFrame> frames;
    frames.push_back({"walk/0", blockFrame(10, 8, {2, 3, 4, 2}, 200)});
    frames.push_back({"walk/1", blockFrame(10, 8, {2, 3, 4, 2}, 200)});  // same as walk/0
    frames.push_back({"walk/2", blockFrame(12, 12, {0, 0, 12, 12}, 90)});
    frames.push_back({"empty", Image(6, 4)});
    SpriteSheet sheet;
    std::string error;
    ASSERT_TRUE(sheet.build(frames, error)) << error;
    const auto& placed = sheet.frames();
    ASSERT_EQ(placed.size(), 4u);

    EXPECT_EQ(placed[0].colorRect.x, 2);
    EXPECT_EQ(placed[0].colorRect.y, 3);
    EXPECT_EQ(placed[0].frame.w, 4);
    EXPECT_EQ(placed[0].frame.h, 2);
    // Equal pixels are stored once, so both names point at the same place in the texture.
    EXPECT_EQ(placed[0].frame.x, placed[1].frame.x);
    EXPECT_EQ(placed[0].frame.y, placed[1].frame.y);
    EXPECT_EQ(placed[3].frame.w, 1);  // a transparent frame keeps one pixel
    // Trimming shrinks the stored frame but must keep the original size.
    EXPECT_EQ(placed[3].sourceW, 6);
    // walk/1 is left out of these pairs because it shares its place with walk/0.
    EXPECT_FALSE(overlaps(placed[0].frame, placed[2].frame));
    EXPECT_FALSE(overlaps(placed[0].frame, placed[3].frame));
    EXPECT_FALSE(overlaps(placed[2].frame, placed[3].frame));
    for (const auto& p : placed) {
        EXPECT_LE(p.frame.x + p.frame.w, sheet.texture().width());
        EXPECT_LE(p.frame.y + p.frame.h, sheet.texture().height());
    }
    EXPECT_EQ(sheet.texture().pixel(placed[0].frame.x, placed[0].frame.y)[0], 200);
    // The far corner of the 12 x 12 block, at 0 + 11 each way, shows that the block was copied to
    // its end.
    EXPECT_EQ(sheet.texture().pixel(placed[2].frame.x + 11, placed[2].frame.y + 11)[0], 90);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(sheet.plist("walk.png").c_str()));
    auto top = doc.child("plist").child("dict");
    ASSERT_TRUE(top);
    // Keys and values alternate inside a dict; this finds the value after a key.
    auto valueOf = [](pugi::xml_node dict, const char* key) {
        // Returns an empty node when the key is absent. pugixml reads the text of such a node as
        // an empty string, so a missing key fails a comparison instead of crashing.
        for (auto k = dict.child("key"); k; k = k.next_sibling("key"))
            if (std::string(k.text().get()) == key) return k.next_sibling();
        return pugi::xml_node();
    };
    auto framesDict = valueOf(top, "frames");
    auto walk0 = valueOf(framesDict, "walk/0");
    ASSERT_TRUE(walk0);
    EXPECT_STREQ(valueOf(walk0, "sourceColorRect").text().get(), "{{2,3},{4,2}}");
    EXPECT_STREQ(valueOf(walk0, "sourceSize").text().get(), "{10,8}");
    // The trimmed block's centre (4, 4) against the source's (5, 4), y up.
    EXPECT_STREQ(valueOf(walk0, "offset").text().get(), "{-1,0}");
    // A plist boolean is an element of its own, so the value is the tag name and not its text.
    EXPECT_STREQ(valueOf(walk0, "rotated").name(), "false");
    EXPECT_STREQ(valueOf(valueOf(framesDict, "walk/2"), "offset").text().get(), "{0,0}");
    auto meta = valueOf(top, "metadata");
    EXPECT_STREQ(valueOf(meta, "textureFileName").text().get(), "walk.png");
    EXPECT_EQ(valueOf(meta, "format").text().as_int(), 2);
    std::string size =
        "{" + std::to_string(sheet.texture().width()) + "," + std::to_string(sheet.texture().height()) + "}";
    EXPECT_EQ(valueOf(meta, "size").text().get(), size);
}

// Sharing goes by pixels, but names must be unique because the plist is keyed by them. The two
// blocks differ in size and colour, so they could not pass as one shared frame.
TEST(AssetgenSpriteSheet, RefusesTwoFramesOfOneName) {
    std::vector<SheetFrame> frames;
    frames.push_back({"a", blockFrame(4, 4, {0, 0, 2, 2}, 1)});
    frames.push_back({"a", blockFrame(4, 4, {0, 0, 3, 3}, 2)});
    SpriteSheet sheet;
    std::string error;
    EXPECT_FALSE(sheet.build(frames, error));
    EXPECT_NE(error.find("'a'"), std::string::npos);
}

TEST(AssetgenManifest, ReadsEveryKind) {
    const char* text =
        "# comment\n"
        "image bow.png battle/bow.svg c=2 d=0.5\n"
        "jpeg poster.jpg poster.svg quality=80\n"
        "sheet logo.plist logo.png\n"
        "  frames logo/%04d 3 logo.svg\n"
        "  frame still.png still.svg k=1\n"
        "font f.fnt f.png /fonts/x.otf size=40 outline=2\n"
        "sound sound/a.ogg sounds/a.txt\n"
        "copy fonts/LICENSE.txt /usr/share/doc/x/copyright\n";
    std::vector<ManifestEntry> entries;
    std::string error;
    ASSERT_TRUE(parseManifest(text, entries, error)) << error;
    // Nine lines give six entries: the comment is dropped, and the two indented lines become parts
    // of the sheet above them.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].drawing.params.at("c"), 2);
    EXPECT_EQ(entries[0].drawing.params.at("d"), 0.5);
    EXPECT_EQ(entries[1].quality, 80);
    ASSERT_EQ(entries[2].parts.size(), 2u);
    EXPECT_EQ(entries[2].parts[0].count, 3);
    EXPECT_EQ(entries[2].outputs, (std::vector<std::string>{"logo.plist", "logo.png"}));
    EXPECT_EQ(entries[3].fontSize, 40);
    EXPECT_EQ(entries[3].fontOutline, 2);
    EXPECT_EQ(entries[4].kind, ManifestEntry::Kind::Sound);
    // A source may be an absolute path, whereas an absolute output is refused in the next test.
    EXPECT_EQ(entries[5].source, "/usr/share/doc/x/copyright");
}

TEST(AssetgenManifest, RejectsFaultsNamingTheLine) {
    // Some faults need more than one line to show: a repeated output is found at its second use,
    // and a sheet without frames when another entry follows it.
    const TemplateCase cases[] = {
        {"image a.png\n", "manifest.txt:1:"},
        {"image a.png a.svg\nimage a.png b.svg\n", "'a.png' is written twice"},
        {"image ../a.png a.svg\n", "relative path inside"},
        {"image /tmp/a.png a.svg\n", "relative path inside"},
        {"  frame a.png a.svg\n", "belongs under a sheet"},
        {"picture a.png a.svg\n", "cannot read"},
        {"sheet s.plist s.png\nimage a.png a.svg\n", "sheet without frames"},
        {"sheet s.plist s.png\n  frames walk 3 w.svg\n", "%d"},
        {"image a.png a.svg c=blue\n", "needs a number"},
        {"jpeg a.jpg a.svg quality=0\n", "quality"},
        {"font f.fnt f.png x.otf weight=3\n", "unknown font parameter"},
    };
    for (const auto& c : cases) {
        std::vector<ManifestEntry> entries;
        std::string error;
        EXPECT_FALSE(parseManifest(c.text, entries, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(AssetgenSoundRecipe, PlacesPatternStepsAndMelodyNotesOnTheBeat) {
    SoundRecipe r;
    std::string error;
    ASSERT_TRUE(
        r.parse("tempo 120\n"
                "length 4\n"
                "voice v synth 0.1 sine 440\n"
                "voice k synth 0.5 sine %n synth 0.5 sine mix %f5.4\n"
                "seq v 0 1b X.x|o x2\n"
                "melody k 0.25 0.5 A4 - C5\n",
                "r.txt", error))
        << error;
    const auto& e = r.events();
    ASSERT_EQ(e.size(), 8u);
    // At tempo 120 a beat lasts 0.5 s, so 1b steps by 0.5 s. In X.x|o the dot is a rest and the
    // bar takes no time, which puts the hits at 0, 1.0 and 1.5. The pattern is four steps or 2 s
    // long, so x2 repeats them at 2.0, 3.0 and 3.5. X, x and o stand for 0, -6 and -12 dB.
    const double times[] = {0, 1.0, 1.5, 2.0, 3.0, 3.5};
    const double gains[] = {0, -6, -12, 0, -6, -12};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e[i].voice, "v");
        EXPECT_NEAR(e[i].time, times[i], 1e-9) << i;
        EXPECT_EQ(e[i].gainDb, gains[i]) << i;
    }
    // Each melody note gets a voice named after it. The dash uses up a step, so C5 falls at 0.25 +
    // 2 * 0.5 = 1.25. Events stay in recipe order: A4 comes after the hits although it starts
    // before most of them.
    EXPECT_EQ(e[6].voice, "k:A4");
    EXPECT_NEAR(e[6].time, 0.25, 1e-9);
    EXPECT_EQ(e[7].voice, "k:C5");
    EXPECT_NEAR(e[7].time, 1.25, 1e-9);
}

TEST(AssetgenSoundRecipe, RejectsFaultsNamingTheLine) {
    // In the last case the fifth hit falls at 4 * 0.25 = 1.000 s, exactly the length, and that
    // already counts as past the end. A recipe that defines a voice but never plays it is refused
    // as silent.
    const TemplateCase cases[] = {
        {"hit nothing 0\n", "r.txt:1: unknown voice 'nothing'"},
        {"voice v synth 0.1 sine 440\nseq v 0 0.1 X?X\n", "r.txt:2: bad pattern step '?'"},
        {"voice v synth 0.1 sine 440\nmelody v 0 0.1 A4\n", "has no %n or %f"},
        {"voice v synth 0.1 sine 440\n", "silent"},
        {"voice v synth 1\nvoice v synth 2\n", "defined twice"},
        {"length 500\n", "cannot read"},
        {"voice v synth 0.1 sine 440\nseq v 0 0 X\n", "bad start or step"},
        {"length 1\nvoice v synth 0.1 sine 440\nseq v 0 0.25 XXXXX\n", "'v' starts at 1.000 s, past the end"},
    };
    for (const auto& c : cases) {
        SoundRecipe r;
        std::string error;
        EXPECT_FALSE(r.parse(c.text, "r.txt", error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    }
}

}  // namespace
