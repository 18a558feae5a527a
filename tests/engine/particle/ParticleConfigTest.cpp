/*
 * Checks ParticleConfig::parse against fixture files and against small plists assembled in place.
 * The first tests pin what good input yields, in whichever form it comes, and how an oversized
 * count is limited. The rest is a table of bad inputs run through one parameterised body, each row
 * giving a fragment that its error text must contain. Results come back as a value that tests
 * false on failure, with the reason in an out-string, so a test checks the value before reading
 * any field.
 */
#include "engine/particle/ParticleConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Binary mode matters because one fixture is a binary plist whose bytes must arrive unchanged. A
// file that cannot be opened gives an empty string, not a failure here, so the mistake surfaces
// later as a parse error.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(KOBAR_SOURCE_DIR) + "/tests/data/particles/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Inserts the body as it stands, without escaping, so a case can leave a key without its value
// inside an otherwise complete document.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

TEST(ParticleConfig, ReadsTheEmitterKeys) {
    std::string error;
    auto c = ParticleConfig::parse(readFixture("steady.plist"), &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->maxParticles, 60);
    EXPECT_EQ(c->duration, -1);
    EXPECT_EQ(c->mode, ParticleConfig::EmitterMode::Gravity);
    EXPECT_EQ(c->angle, 90);
    EXPECT_EQ(c->angleVariance, 10);
    EXPECT_EQ(c->speed, 100);
    EXPECT_EQ(c->gravity, Vec2(0, -50));
    EXPECT_EQ(c->life, 1);
    EXPECT_EQ(c->startSize, 16);
    EXPECT_EQ(c->endSize, 4);
    EXPECT_EQ(c->startColor, Color4F(1, 0.5f, 0, 1));
    // 0.1 has no exact binary form, hence the tolerant comparison; the values compared with
    // EXPECT_EQ here are exact in a float.
    EXPECT_FLOAT_EQ(c->startColorVariance.g, 0.1f);
    EXPECT_EQ(c->endColor.a, 0);
    EXPECT_EQ(c->positionVariance, Vec2(20, 5));
    EXPECT_TRUE(c->additive());
    EXPECT_EQ(c->textureFileName, "spark.png");

    auto r = ParticleConfig::parse(readFixture("radius.plist"), &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->mode, ParticleConfig::EmitterMode::Radius);
    EXPECT_EQ(r->startRadius, 100);
    EXPECT_EQ(r->rotatePerSecond, 90);
    EXPECT_FALSE(r->additive());
}

// The same emitter as a converter leaves it (binary) and as an editor does (the picture inside).
TEST(ParticleConfig, OtherFormsGiveTheSameEmitter) {
    std::string error;
    auto steady = ParticleConfig::parse(readFixture("steady.plist"), &error);
    ASSERT_TRUE(steady) << error;
    auto binary = ParticleConfig::parse(readFixture("steady-binary.plist"), &error);
    ASSERT_TRUE(binary) << error;
    EXPECT_EQ(*binary, *steady);

    auto embedded = ParticleConfig::parse(readFixture("steady-embedded.plist"), &error);
    ASSERT_TRUE(embedded) << error;
    EXPECT_EQ(embedded->textureFileName, "spark-left-behind.png");
    EXPECT_EQ(embedded->textureImageData.substr(0, 2), "\x1f\x8b");  // base64 undone: a gzip member
    // The picture and its name are the two fields allowed to differ. Evening them out first lets
    // the whole-object comparison cover everything else.
    embedded->textureFileName = steady->textureFileName;
    embedded->textureImageData.clear();
    EXPECT_EQ(*embedded, *steady);

    // <data> already holds bytes: nothing more to undo.
    auto data = ParticleConfig::parse(
        plist("<key>maxParticles</key><integer>1</integer><key>textureImageData</key><data>aGVsbG8=</data>"),
        &error);
    ASSERT_TRUE(data) << error;
    // aGVsbG8= is base64 for "hello", so decoding once gives these five letters and a second
    // decoding would not.
    EXPECT_EQ(data->textureImageData, "hello");
}

TEST(ParticleConfig, AcceptsNumbersWrittenAsStringsAndBooleans) {
    std::string error;
    auto c = ParticleConfig::parse(
        plist("<key>maxParticles</key><string> 12 </string><key>rotationIsDir</key><true/>"
              "<key>textureImageData</key><data>AAAA</data>"),
        &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->maxParticles, 12);
    EXPECT_TRUE(c->rotationIsDir);
    EXPECT_TRUE(c->textureFileName.empty());
}

// Too many particles is a warning and the config is still returned, whereas zero is an error in
// the table below. 900000000 fits a 32-bit int, so the limit at work is kMaxParticles and not an
// integer overflow.
TEST(ParticleConfig, ClampsAHugeParticleCountWithAWarning) {
    std::string error, warning;
    auto c =
        ParticleConfig::parse(plist("<key>maxParticles</key><integer>900000000</integer>"), &error, &warning);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->maxParticles, ParticleConfig::kMaxParticles);
    EXPECT_EQ(warning, "\"maxParticles\" 900000000 clamped to 5000");
}

// One row of the table. The field what labels failures and also becomes the test's name, so it
// must stay unique once punctuation is replaced; xml is a std::string because binary input holds
// zero bytes.
struct BadPlist {
    const char* what;
    std::string xml;
    const char* reason;
};

class ParticleConfigBad : public ::testing::TestWithParam<BadPlist> {};

TEST_P(ParticleConfigBad, GivesAClearErrorWithoutACrash) {
    const BadPlist& c = GetParam();
    std::string error;
    auto config = ParticleConfig::parse(c.xml, &error);
    EXPECT_FALSE(config) << c.what;
    // A substring match leaves the variable parts free, such as the line number that follows "at
    // line".
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": got \"" << error << "\"";
}

// Some rows depend on which check answers first. The oversized input is one byte over kMaxBytes
// and all spaces, yet must be reported as too large and not as a non-plist. 1e300 fits a double
// but not a float, whose maximum is about 3.4e38. The bad emitter type gives its key twice, 1 and
// then 7, so a valid first value must not hide a bad later one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleConfigBad,
    ::testing::Values(
        BadPlist{"empty", "", "not a plist"},
        BadPlist{"truncated", readFixture("steady.plist").substr(0, 300),
                 "XML plist: not well-formed XML at line"},
        BadPlist{"not a plist", "<svg><dict/></svg>", "the root element is <svg>, not <plist>"},
        BadPlist{"no particle count", plist("<key>duration</key><real>1</real>"), "no \"maxParticles\""},
        BadPlist{"zero particles", plist("<key>maxParticles</key><integer>0</integer>"), "at least 1"},
        BadPlist{"word for a number", plist("<key>maxParticles</key><real>many</real>"),
                 "\"maxParticles\" is not a number"},
        BadPlist{"string that is no number",
                 plist("<key>maxParticles</key><integer>5</integer><key>speed</key><string>fast</string>"),
                 "\"speed\" must be a number"},
        BadPlist{"infinite",
                 plist("<key>maxParticles</key><integer>5</integer><key>speed</key><real>inf</real>"),
                 "\"speed\" is not a number"},
        BadPlist{"out of range",
                 plist("<key>maxParticles</key><integer>5</integer><key>gravityx</key><real>1e300</real>"),
                 "\"gravityx\" is out of range"},
        BadPlist{"bad emitter type",
                 plist("<key>maxParticles</key><integer>5</integer><key>emitterType</key><integer>1</"
                       "integer><key>emitterType</key><integer>7</integer>"),
                 "\"emitterType\" is out of range"},
        BadPlist{"bad duration",
                 plist("<key>maxParticles</key><integer>5</integer><key>duration</key><real>-0.5</real>"),
                 "\"duration\" must be -1"},
        BadPlist{
            "negative life",
            plist("<key>maxParticles</key><integer>5</integer><key>particleLifespan</key><real>-2</real>"),
            "\"particleLifespan\" is out of range"},
        BadPlist{"key without value", plist("<key>maxParticles</key>"), "key \"maxParticles\" has no value"},
        BadPlist{"texture as number",
                 plist("<key>maxParticles</key><integer>5</integer><key>textureFileName</key><real>3</real>"),
                 "\"textureFileName\" must be a string"},
        BadPlist{"texture path climbing out",
                 plist("<key>maxParticles</key><integer>5</integer><key>textureFileName</key><string>../../"
                       "x.png</string>"),
                 "beside the plist"},
        BadPlist{
            "picture not base64",
            plist(
                "<key>maxParticles</key><integer>5</integer><key>textureImageData</key><string>a$b</string>"),
            "XML plist: \"textureImageData\" is not base64"},
        BadPlist{
            "picture as a number",
            plist("<key>maxParticles</key><integer>5</integer><key>textureImageData</key><real>1</real>"),
            "\"textureImageData\" must be a string of base64 or data"},
        BadPlist{"binary cut short", readFixture("steady-binary.plist").substr(0, 600), "binary plist: "},
        BadPlist{"binary array at the top",
                 std::string("bplist00\xa0\x08") + std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') +
                     "\x01" + std::string(8, '\0') + std::string(7, '\0') + "\x09",
                 "binary plist: a array at the top, not a dict of emitter keys"},
        BadPlist{"too large", std::string(ParticleConfig::kMaxBytes + 1, ' '), "larger than"}),
    [](const ::testing::TestParamInfo<BadPlist>& test) {
        // Test names may hold only letters, digits and underscores, so "not a plist" becomes
        // not_a_plist. The cast is needed because isalnum is undefined for negative char values.
        std::string n = test.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace engine
