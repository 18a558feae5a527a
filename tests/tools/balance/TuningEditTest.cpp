// --set on the shipped tuning: the change lands where the key says, keeps the value's kind, and
// what the tuning's reader refuses is refused naming the key.
#include <gtest/gtest.h>

#include "TuningEdit.h"
#include "common/TuningReader.h"
#include "support/Files.h"

using namespace balance;

namespace {

std::string shipped() {
    return engine::test::readFile(std::string(KOBAR_SOURCE_DIR) + "/resources/tuning.json");
}

std::optional<std::string> edited(const std::vector<std::string>& sets, std::string& why) {
    std::vector<TuningChange> changes;
    for (const std::string& s : sets) {
        std::optional<TuningChange> c = parseTuningChange(s, why);
        if (!c) return std::nullopt;
        changes.push_back(*c);
    }
    return applyTuningChanges(shipped(), changes, why);
}

TEST(TuningEditTest, ChangesLandWhereTheKeysSayAndTheRestStaysAsShipped) {
    std::string why;
    const std::optional<std::string> text =
        edited({"enemies.13.life=600", "levelWeights.Nri[3]=35", "payouts.victoryCoinsPerWallLife=0.75",
                "waves.formationsByLevel.1[0]=e"},
               why);
    ASSERT_TRUE(text) << why;
    const std::optional<Tuning> changed = TuningReader::parse(*text, why);
    ASSERT_TRUE(changed) << why;
    const std::optional<Tuning> before = TuningReader::parse(shipped(), why);
    ASSERT_TRUE(before) << why;
    EXPECT_FLOAT_EQ(changed->enemies[12].life, 600);
    EXPECT_EQ(changed->levelWeights[0][3], 35);
    EXPECT_DOUBLE_EQ(changed->payouts.wallBonusPerLife, 0.75);
    EXPECT_EQ(changed->waves.formations[0][0], 5);
    EXPECT_FLOAT_EQ(changed->enemies[11].life, before->enemies[11].life);
    EXPECT_EQ(changed->levelWeights[0][2], before->levelWeights[0][2]);
    EXPECT_EQ(changed->wallLife, before->wallLife);
}

TEST(TuningEditTest, AKeyThatNamesNoValueOrAValueOfTheWrongKindIsRefused) {
    struct Case {
        const char* set;
        const char* says;
    };
    const Case cases[] = {
        {"life=3", "--set life: life is not a key of the tuning"},
        {"enemies.13.lives=3", "--set enemies.13.lives: enemies.13.lives is not a key of the tuning"},
        {"enemies.21.life=3", "enemies.21 is not a key of the tuning"},
        {"enemies.13=3", "names a group of values, not one value"},
        {"levelWeights.Nri[10]=3", "levelWeights.Nri has 10 elements, from [0]"},
        {"levelWeights.Nri[x]=3", "\"[x]\" is not a list element such as [0]"},
        {"enemies.13.life[0]=3", "enemies.13.life is not a list"},
        {"enemies.13.life=strong", "enemies.13.life takes a number"},
        {"enemies..life=3", "a key has an empty part"},
        {"enemies.13.life", "not key=value"},
        {"=3", "not key=value"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(edited({c.set}, why)) << c.set;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.set << ": " << why;
    }
}

TEST(TuningEditTest, AValueOutOfItsRangeIsLeftToTheReaderWhichNamesTheKey) {
    std::string why;
    std::optional<std::string> text = edited({"enemies.13.life=-5"}, why);
    ASSERT_TRUE(text) << why;
    EXPECT_FALSE(TuningReader::parse(*text, why));
    EXPECT_NE(why.find("enemies.13.life: -5 is out of range"), std::string::npos) << why;
    text = edited({"waves.formationsByLevel.1[0]=z"}, why);
    ASSERT_TRUE(text) << why;
    EXPECT_FALSE(TuningReader::parse(*text, why));
    EXPECT_NE(why.find("waves.formationsByLevel.1[0]"), std::string::npos) << why;
}

}  // namespace
