/*
 * Checks how skeleton JSON becomes skeleton data, and that faulty text gives a null result with a
 * log line naming the fault. Good input is compared field by field, including defaults and the
 * corner and texture coordinates worked out for attachments. Bad input is a table of rows, each
 * pairing a JSON text with a piece of the message it must cause. Every row goes through the same
 * parameterised test. The remaining tests cut a good file short at many lengths, exceed the size
 * cap and leave out the atlas.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

using namespace engine;

namespace {

class SkeletonJsonTest : public ::testing::Test {
protected:
    void SetUp() override {
        atlas = Atlas::createFromText(readTestFile("tiny.atlas"), "", false, "tiny.atlas");
    }
    void TearDown() override { AutoreleasePool::getInstance().clear(); }
    // The name given here comes back as the prefix of the log lines, which the rejection test
    // looks for. Text that cannot be read gives a null pointer.
    RefPtr<SkeletonData> read(const std::string& json) {
        return SkeletonData::createFromJson(json, atlas.get(), "test.json");
    }
    RefPtr<Atlas> atlas;
};

TEST_F(SkeletonJsonTest, ReadsBonesSlotsSkinsAndAnimations) {
    RefPtr<SkeletonData> d = read(readTestFile("tiny.json"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getName(), "tiny");
    ASSERT_EQ(d->getBones().size(), 3u);
    // Parents are indexes into the same list, with -1 for a root. Bone 2 hangs from bone 1.
    EXPECT_EQ(d->getBones()[0].parent, -1);
    EXPECT_EQ(d->getBones()[2].parent, 1);
    EXPECT_FLOAT_EQ(d->getBones()[2].x, 5);
    EXPECT_FLOAT_EQ(d->getBones()[1].scaleX, 1);  // default
    ASSERT_EQ(d->getSlots().size(), 3u);
    EXPECT_EQ(d->getSlots()[1].bone, 2);
    // Two-digit hex channels are stored as fractions of 255, and a slot without a colour is
    // opaque.
    EXPECT_FLOAT_EQ(d->getSlots()[1].color.g, 128.0f / 255);
    EXPECT_FLOAT_EQ(d->getSlots()[0].color.a, 1);

    ASSERT_NE(d->getDefaultSkin(), nullptr);
    // Attachments are looked up by slot index and then by name.
    const RegionAttachment* arm = d->getDefaultSkin()->find(1, "arm");
    ASSERT_NE(arm, nullptr);
    // Width and height default to the region's original size.
    EXPECT_FLOAT_EQ(arm->width, 4);
    EXPECT_FLOAT_EQ(arm->height, 16);
    // Corner 0 is bottom-left and corner 3 is top-right. The 4 x 16 picture spans x from -2 to 2
    // and y from 0 to 16, so the bone sits at the middle of its lower edge.
    EXPECT_FLOAT_EQ(arm->corners[0].x, -2);
    EXPECT_FLOAT_EQ(arm->corners[0].y, 0);
    EXPECT_FLOAT_EQ(arm->corners[3].x, 2);
    EXPECT_FLOAT_EQ(arm->corners[3].y, 16);
    const SkinData* red = d->findSkin("red");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(red->find(0, "body"), nullptr);
    EXPECT_EQ(red->find(0, "body")->regionName, "bodyRed");
    // A lookup in one skin does not fall back to the default skin, although that one has this
    // attachment.
    EXPECT_EQ(red->find(1, "arm"), nullptr);

    const AnimationData* wave = d->findAnimation("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->duration, 1);
    ASSERT_EQ(wave->bones.size(), 2u);
    EXPECT_EQ(wave->bones[0].rotate.size(), 2u);
    // Without a duration the last key ends the animation.
    EXPECT_FLOAT_EQ(d->findAnimation("lift")->duration, 0.5f);
    const AnimationData* fade = d->findAnimation("fade");
    ASSERT_EQ(fade->slots.size(), 2u);
    EXPECT_EQ(fade->slots[1].attachment[1].name, "");  // null hides the slot
}

TEST_F(SkeletonJsonTest, TrimmedAndRotatedRegionsMapToTheRightCorners) {
    // "trimmed" asks for a size of its own, while the empty object for "hat" leaves everything to
    // the defaults.
    RefPtr<SkeletonData> d = read(R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],
        "skins":{"default":{"s":{"trimmed":{"width":20,"height":20},"hat":{}}}}})");
    ASSERT_TRUE(d);
    const RegionAttachment* t = d->getDefaultSkin()->find(0, "trimmed");
    ASSERT_NE(t, nullptr);
    // 6x8 picture at (1, 2) inside a 10x10 original, drawn at twice the size and centred.
    EXPECT_FLOAT_EQ(t->corners[0].x, -10 + 2);
    EXPECT_FLOAT_EQ(t->corners[0].y, -10 + 4);
    EXPECT_FLOAT_EQ(t->corners[3].x, -10 + 2 + 12);
    EXPECT_FLOAT_EQ(t->corners[3].y, -10 + 4 + 16);
    const RegionAttachment* hat = d->getDefaultSkin()->find(0, "hat");
    ASSERT_NE(hat, nullptr);
    // Stored turned clockwise: the picture's bottom-left is the packed top-left (u, v).
    EXPECT_FLOAT_EQ(hat->uvs[0], hat->region->u);
    EXPECT_FLOAT_EQ(hat->uvs[1], hat->region->v);
    // uvs holds a u, v pair for each corner, so entries 6 and 7 belong to corner 3.
    EXPECT_FLOAT_EQ(hat->uvs[6], hat->region->u2);  // top-right corner
    EXPECT_FLOAT_EQ(hat->uvs[7], hat->region->v2);
}

// One row of the rejection table: a label for the reader, the text to parse, and a piece of the
// expected log line. The piece is matched as a substring, so it can leave out whatever else the
// message says.
struct BadJson {
    const char* what;
    std::string json;
    const char* logged;
};

// Takes the value of "bones" as raw JSON text, so a row can also pass something that is not a
// valid list.
std::string bonesOnly(const std::string& bones) {
    return R"({"bones":)" + bones + "}";
}
// Supplies one bone "r" and one slot "s" that are valid, so that the fault lies in the animation
// "a" passed in.
std::string withAnim(const std::string& anim) {
    return R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"animations":{"a":)" + anim + "}}";
}

// Each bone names the one before it as its parent, so n bones nest n deep. For n = 2 the list is
// b0, then b1 with parent b0.
std::string chainOfBones(int n) {
    std::string s = R"([{"name":"b0"})";
    for (int i = 1; i < n; ++i)
        s += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(i - 1) + R"("})";
    return s + "]";
}

// All bones are roots, so a long list runs into the limit on their number and not the one on
// depth.
std::string manyRoots(int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + std::string(R"({"name":"b)") + std::to_string(i) + R"("})";
    return s + "]";
}

// Joins the fixture, which provides the atlas and read(), with the interface that hands each row
// to TEST_P.
class SkeletonJsonRejects : public SkeletonJsonTest, public ::testing::WithParamInterface<BadJson> {};

TEST_P(SkeletonJsonRejects, WithALogLineNamingTheFault) {
    LogCapture logs;
    EXPECT_FALSE(read(GetParam().json));
    // This must stop the test when nothing was logged, because the messages below read the first
    // line.
    ASSERT_FALSE(logs.lines().empty());
    EXPECT_TRUE(logs.containsSubstring("Skeleton: test.json: ")) << logs.lines()[0];
    EXPECT_TRUE(logs.containsSubstring(GetParam().logged)) << logs.lines()[0];
}

// The rows follow the document from the outside in: syntax, bones, slots, skins and animations,
// with nesting depth last. Limits are exceeded clearly: 40 bones in a chain against 32, and 300
// roots against 256. The number 1e30 fits a double and is refused by the range check, while 1e999
// does not fit and already fails as JSON. Since a parent must come earlier in the list, a cycle is
// refused by the same rule as an unknown name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkeletonJsonRejects,
    ::testing::Values(
        BadJson{"not json", "bones", "JSON error"},
        BadJson{"truncated", R"({"bones":[{"name":"r")", "JSON error"},
        BadJson{"trailing garbage", R"({"bones":[{"name":"r"}]} x)", "JSON error"},
        BadJson{"array document", "[]", "must be an object"}, BadJson{"no bones", "{}", "no bones"},
        BadJson{"bones not an array", R"({"bones":{}})", "bones must be an array"},
        BadJson{"empty bones", bonesOnly("[]"), "bones is empty"},
        BadJson{"bone not an object", bonesOnly("[1]"), "bones[0] must be an object"},
        BadJson{"bone name a number", bonesOnly(R"([{"name":3}])"), "bones[0].name must be a string"},
        BadJson{"bone name empty", bonesOnly(R"([{"name":""}])"), "1 to 128 characters"},
        BadJson{"bone x a string", bonesOnly(R"([{"name":"r","x":"1"}])"), "bones[0].x must be a number"},
        BadJson{"bone x huge", bonesOnly(R"([{"name":"r","x":1e30}])"), "bones[0].x is out of range"},
        BadJson{"number past double", bonesOnly(R"([{"name":"r","x":1e999}])"), "JSON error"},
        BadJson{"unknown parent", bonesOnly(R"([{"name":"r","parent":"q"}])"), "not an earlier bone"},
        BadJson{"parent later (a cycle)",
                bonesOnly(R"([{"name":"a","parent":"b"},{"name":"b","parent":"a"}])"),
                "parent b is not an earlier bone"},
        BadJson{"own parent", bonesOnly(R"([{"name":"a","parent":"a"}])"), "not an earlier bone"},
        BadJson{"bone twice", bonesOnly(R"([{"name":"a"},{"name":"a"}])"), "named twice"},
        BadJson{"too deep", bonesOnly(chainOfBones(40)), "nest deeper than 32"},
        BadJson{"too many bones", bonesOnly(manyRoots(300)), "more than 256 bones"},
        BadJson{"slot on no bone", R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"x"}]})",
                "no bone x"},
        BadJson{"slot without bone", R"({"bones":[{"name":"r"}],"slots":[{"name":"s"}]})",
                "slots[0] has no bone"},
        BadJson{"bad colour", R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","color":"red"}]})",
                "slots[0].color must be a colour"},
        BadJson{"colour a number",
                R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","color":255}]})",
                "must be a colour"},
        BadJson{"skin for no slot", R"({"bones":[{"name":"r"}],"skins":{"default":{"s":{}}}})", "no slot s"},
        BadJson{
            "region not in the atlas",
            R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"nope":{}}}}})",
            "region nope is not in the atlas"},
        BadJson{
            "other attachment type",
            R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"arm":{"type":"mesh"}}}}})",
            "only region attachments"},
        BadJson{
            "negative width",
            R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"arm":{"width":-1}}}}})",
            "must be positive"},
        BadJson{"keys out of order",
                withAnim(R"({"bones":{"r":{"rotate":[{"time":1,"angle":0},{"time":0.5,"angle":1}]}}})"),
                "keys must be in time order"},
        BadJson{"negative time", withAnim(R"({"bones":{"r":{"rotate":[{"time":-1,"angle":0}]}}})"),
                "time must be 0 to"},
        BadJson{"key without time", withAnim(R"({"bones":{"r":{"rotate":[{"angle":0}]}}})"), "has no time"},
        BadJson{"angle a string", withAnim(R"({"bones":{"r":{"rotate":[{"time":0,"angle":"90"}]}}})"),
                "angle must be a number"},
        BadJson{"keys not an array", withAnim(R"({"bones":{"r":{"rotate":{}}}})"), "rotate must be an array"},
        BadJson{"animation of no bone", withAnim(R"({"bones":{"x":{}}})"), "no bone x"},
        BadJson{"duration short of its keys",
                withAnim(R"({"duration":0.5,"bones":{"r":{"rotate":[{"time":1,"angle":0}]}}})"),
                "duration must cover its keys"},
        BadJson{"attachment key name a number",
                withAnim(R"({"slots":{"s":{"attachment":[{"time":0,"name":1}]}}})"), "name must be a string"},
        BadJson{"colour key without colour", withAnim(R"({"slots":{"s":{"color":[{"time":0}]}}})"),
                "has no color"},
        BadJson{"nested too deep", std::string(100, '[') + std::string(100, ']'), "nested deeper than"}));

TEST_F(SkeletonJsonTest, EveryTruncationFailsCleanly) {
    std::string json = readTestFile("tiny.json");
    LogCapture logs;
    // The longest piece tried is three characters short of the file. Adding to n, instead of
    // subtracting from the unsigned size, keeps the test from wrapping around on a very short
    // text.
    for (std::size_t n = 0; n + 2 < json.size(); ++n) EXPECT_FALSE(read(json.substr(0, n))) << n;
    // The whole text still reads, so the failures above come from the cuts.
    EXPECT_TRUE(read(json));
}

TEST_F(SkeletonJsonTest, RefusesTextOverTheSizeCapAndAMissingAtlas) {
    LogCapture logs;
    // One byte over the cap. Blank text would fail as JSON anyway, so the log line is what shows
    // that the size was the reason.
    EXPECT_FALSE(read(std::string(SkeletonData::kMaxBytes + 1, ' ')));
    EXPECT_TRUE(logs.containsSubstring("larger than"));
    // An empty object would also be refused for having no bones, so again the message tells which
    // check answered.
    EXPECT_EQ(SkeletonData::createFromJson("{}", nullptr, "x.json"), nullptr);
    EXPECT_TRUE(logs.containsSubstring("Skeleton: x.json: no atlas"));
}

}  // namespace
