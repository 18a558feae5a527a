/*
 * Feeds JSON text to LayoutDocument::parse and checks the result: a tree of node descriptions plus
 * a timeline for good input, an empty result with an error text for bad input, and warnings for
 * unknown keys. Good input comes from a fixture file and short inline documents, while a
 * parameterised test runs a table of malformed ones and looks for a fragment of each message. No
 * nodes are built here, so values are checked as the parser stores them. The last test parses the
 * example from the format documentation, which ties that text to the parser.
 */
#include "engine/ui/LayoutDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace engine::ui {
namespace {

// Reads a layout from the source tree in binary mode, so the parser sees the bytes unchanged. A
// file that cannot be opened gives an empty string. It is also called while the case table is
// built, before any test runs, so it has no test of its own to report a failure to.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(KOBAR_SOURCE_DIR) + "/tests/data/layouts/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LayoutDocument, ReadsEveryFieldOfTheSample) {
    std::string error;
    std::vector<std::string> warnings;
    auto doc = LayoutDocument::parse(readFixture("Sample.json"), &error, &warnings);
    ASSERT_TRUE(doc) << error;
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const LayoutNodeDesc& root = doc->root;
    EXPECT_EQ(root.name, "root");
    // A fatal check, because the lines below index the children up to 8.
    ASSERT_EQ(root.children.size(), 9u);
    // The count covers the whole tree and not just the nine direct children, which is what the
    // node limit needs.
    EXPECT_EQ(doc->nodeCount, 15u);

    const LayoutNodeDesc& bg = root.children[0];
    EXPECT_EQ(bg.type, LayoutNodeType::Sprite);
    EXPECT_EQ(bg.image.name, "white.png");
    EXPECT_FALSE(bg.image.isFrame);
    EXPECT_EQ(bg.scale, Vec2(4, 2));
    EXPECT_EQ(bg.opacity, 200);
    EXPECT_EQ(bg.color, Color3B(10, 20, 30));
    EXPECT_EQ(bg.zOrder, -1);
    // The position is optional and must be present before it is dereferenced.
    ASSERT_TRUE(bg.position);
    EXPECT_EQ(*bg.position, Vec2(960, 540));

    const LayoutNodeDesc& button = root.children[1];
    EXPECT_EQ(button.type, LayoutNodeType::Button);
    EXPECT_EQ(button.tag, 7);
    EXPECT_EQ(button.pressedImage.name, "btn_down.png");
    EXPECT_EQ(button.title, "II");

    EXPECT_EQ(root.children[2].percent, 150);  // clamping is the bar's business
    EXPECT_TRUE(root.children[2].fromRight);
    EXPECT_EQ(root.children[3].align, 1);
    EXPECT_EQ(root.children[5].visible, false);
    EXPECT_EQ(root.children[6].type, LayoutNodeType::Layout);  // "Panel" is a Layout
    ASSERT_TRUE(root.children[6].backgroundColor);
    EXPECT_EQ(root.children[6].backgroundOpacity, 128);
    EXPECT_FALSE(root.children[6].children[0].enabled);
    EXPECT_EQ(root.children[7].currentPage, 1);
    EXPECT_EQ(root.children[8].particleFile, "particles/steady.plist");
    EXPECT_FALSE(root.children[8].active);

    const TimelineData& tl = doc->timeline;
    EXPECT_EQ(tl.duration, 60);
    ASSERT_EQ(tl.tracks.size(), 6u);
    ASSERT_EQ(tl.animations.size(), 1u);
    EXPECT_EQ(tl.animations[0].to, 15);
    // A single scale number means both axes; keys written out of order are sorted.
    EXPECT_EQ(tl.tracks[0].keys[0].value[1], 0.5f);
    EXPECT_EQ(tl.tracks[1].keys[0].frame, 0);
    EXPECT_EQ(tl.tracks[1].keys[0].value[0], 0);
}

// No duration is given, so it is taken from the highest key frame, here 42. The call also shows
// that the error pointer may be null and the warnings argument left out.
TEST(LayoutDocument, DurationDefaultsToTheLastKey) {
    auto doc = LayoutDocument::parse(R"({"root": {"name": "a"}, "timeline": {"tracks": [
        {"node": "a", "property": "rotation", "keys": [{"frame": 42, "value": 1}]}]}})",
                                     nullptr);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->timeline.duration, 42);
}

TEST(LayoutDocument, WarnsAboutUnknownKeysButLoads) {
    std::string error;
    std::vector<std::string> warnings;
    auto doc = LayoutDocument::parse(R"({"root": {"name": "a", "postion": [1, 2]}, "timelin": {}})", &error,
                                     &warnings);
    ASSERT_TRUE(doc) << error;
    // Both keys are misspelt on purpose. The order is part of the check: the document's own keys
    // are reported before those of the root node, and a node's message carries its path and name.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "document: unknown key \"timelin\" ignored");
    EXPECT_EQ(warnings[1], "root(\"a\"): unknown key \"postion\" ignored");
}

// One malformed document. The label names the test and marks its failures, and the reason is a
// fragment searched for in the error, so a case can fix just the path or the wording it cares
// about. The text is a std::string because some cases are generated.
struct BadLayout {
    const char* what;
    std::string json;
    const char* reason;
};

class LayoutDocumentBad : public ::testing::TestWithParam<BadLayout> {};

TEST_P(LayoutDocumentBad, GivesAClearErrorWithoutACrash) {
    const BadLayout& c = GetParam();
    std::string error;
    auto doc = LayoutDocument::parse(c.json, &error);
    EXPECT_FALSE(doc) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": got \"" << error << "\"";
}

// Wraps an empty node in the given number of parents, so nested(1) gives {"root": {"children":
// [{}]}}. Each level costs two brackets: nested(40) is 41 nodes deep but only 82 brackets deep, so
// it breaks the limit of 32 nodes without reaching the separate limit of 100 bracket levels.
std::string nested(int depth) {
    std::string s = R"({"root": )";
    for (int i = 0; i < depth; ++i) s += R"({"children": [)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "}";
}

// Gives the root n empty children, with a comma before each but the first. Called with one more
// than the limit, it exceeds it whether or not the root is counted.
std::string manyNodes(std::size_t n) {
    std::string s = R"({"root": {"children": [)";
    for (std::size_t i = 0; i < n; ++i) s += i ? ",{}" : "{}";
    return s + "]}}";
}

// Some cases depend on which check comes first. The oversized text is all spaces, which is not
// valid JSON either, so the expected message needs the size check to run before parsing. The 200
// brackets sit under an unknown key, so depth is limited even for content that would be ignored.
// The name with a NUL uses a JSON escape, so the zero appears only after decoding. In "bad child"
// the first child is valid, which proves that the path reports the right index, 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutDocumentBad,
    ::testing::Values(
        BadLayout{"empty", "", "not valid JSON at byte 0"},
        BadLayout{"truncated", readFixture("Broken.json"), "not valid JSON"},
        BadLayout{"an array", "[1, 2]", "must be a JSON object"},
        BadLayout{"no root", R"({"timeline": {}})", "no \"root\" node"},
        BadLayout{"root not an object", R"({"root": 5})", "root: a node must be an object"},
        BadLayout{"unknown type", R"({"root": {"type": "Slider"}})",
                  "root.type: unknown node type \"Slider\""},
        BadLayout{"position as text", R"({"root": {"name": "n", "position": "10,20"}})",
                  "root(\"n\").position: must be an array of 2 numbers"},
        BadLayout{"position too short", R"({"root": {"position": [1]}})", "must be an array of 2 numbers"},
        BadLayout{"number as string", R"({"root": {"rotation": "90"}})", "root.rotation: must be a number"},
        BadLayout{"opacity too large", R"({"root": {"opacity": 300}})",
                  "root.opacity: must be between 0 and 255"},
        BadLayout{"fractional tag", R"({"root": {"tag": 1.5}})", "root.tag: must be a whole number"},
        BadLayout{"colour of two", R"({"root": {"color": [1, 2]}})", "root.color: must be an array of 3"},
        BadLayout{"negative size", R"({"root": {"size": [-1, 5]}})", "root.size[0]: must be between 0"},
        BadLayout{"visible as number", R"({"root": {"visible": 1}})", "root.visible: must be true or false"},
        BadLayout{"image and frame", R"({"root": {"image": "a.png", "frame": "a.png"}})",
                  "give either \"image\" or \"frame\""},
        BadLayout{"bad align", R"({"root": {"align": "middle"}})", "root.align: must be"},
        BadLayout{"bad direction", R"({"root": {"direction": "up"}})", "root.direction: must be"},
        BadLayout{"children not an array", R"({"root": {"children": {}}})",
                  "root.children: must be an array"},
        BadLayout{"bad child", R"({"root": {"children": [{}, {"zOrder": true}]}})",
                  "root.children[1].zOrder: must be a whole number"},
        BadLayout{"particles without a file", R"({"root": {"type": "ParticleSystem"}})",
                  "needs its \"file\""},
        BadLayout{"huge number", R"({"root": {"rotation": 1e400}})", "not valid JSON"},
        BadLayout{"nested too deep", nested(40), "nodes nested deeper than 32"},
        BadLayout{"brackets too deep",
                  R"({"root": {"x": )" + std::string(200, '[') + std::string(200, ']') + "}}",
                  "nested deeper than 100 levels"},
        BadLayout{"too many nodes", manyNodes(LayoutDocument::kMaxNodes + 1), "more than 4096 nodes"},
        BadLayout{"text with NUL", R"({"root": {"name": "a\u0000b"}})", "must not hold a NUL"},
        BadLayout{"track without keys",
                  R"({"root": {}, "timeline": {"tracks": [{"node": "a", "property": "scale"}]}})",
                  "timeline.tracks[0]: needs \"node\", \"property\" and \"keys\""},
        BadLayout{
            "unknown property",
            R"({"root": {}, "timeline": {"tracks": [{"node": "a", "property": "skew", "keys": [{"frame": 0, "value": 1}]}]}})",
            "unknown property \"skew\""},
        BadLayout{
            "key of the wrong shape",
            R"({"root": {}, "timeline": {"tracks": [{"node": "a", "property": "position", "keys": [{"frame": 0, "value": 1}]}]}})",
            "timeline.tracks[0].keys[0].value: must be an array of 2 numbers"},
        BadLayout{
            "negative frame",
            R"({"root": {}, "timeline": {"tracks": [{"node": "a", "property": "opacity", "keys": [{"frame": -3, "value": 1}]}]}})",
            "keys[0].frame: must be between 0"},
        BadLayout{"backwards animation",
                  R"({"root": {}, "timeline": {"animations": [{"name": "x", "from": 9, "to": 2}]}})",
                  "\"to\" is before \"from\""},
        BadLayout{"unknown version", R"({"version": 2, "root": {}})", "version: must be between 1 and 1"},
        BadLayout{"too large", std::string(LayoutDocument::kMaxBytes + 1, ' '), "larger than"}),
    [](const ::testing::TestParamInfo<BadLayout>& test) {
        // Test names may hold only letters, digits and underscores, so "no root" becomes
        // "no_root". Labels must stay different after this change, because the names have to be
        // unique within the suite.
        std::string n = test.param.what;
        // The cast matters because isalnum is undefined for negative char values.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace engine::ui

namespace engine::ui {
namespace {

// The example in docs/formats.md is what the screen builders copy; it must stay a valid layout.
TEST(LayoutDocument, TheDocumentedExampleReads) {
    std::ifstream in(std::string(KOBAR_SOURCE_DIR) + "/docs/formats.md");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string doc = ss.str();
    const auto section = doc.find("## Layouts");
    ASSERT_NE(section, std::string::npos);
    // The search starts at the heading, so a JSON block in an earlier section is not picked up by
    // mistake.
    const auto start = doc.find("```json\n", section);
    ASSERT_NE(start, std::string::npos);
    // The opening fence with its newline is 8 characters long. Searching from behind it avoids
    // finding the opening fence again, and the same 8 is taken off the length below: start 100 and
    // end 150 give 42 characters from 108.
    const auto end = doc.find("```", start + 8);
    std::string error;
    std::vector<std::string> warnings;
    auto layout = LayoutDocument::parse(doc.substr(start + 8, end - start - 8), &error, &warnings);
    ASSERT_TRUE(layout) << error;
    // A misspelt key would still load, so the example must also be free of warnings.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(layout->root.children.size(), 2u);
    EXPECT_EQ(layout->timeline.animations.size(), 1u);
}

}  // namespace
}  // namespace engine::ui
