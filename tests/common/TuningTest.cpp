// The tuning file: the shipped one reads whole, and every kind of fault a designer's edit can make is
// refused with an error that names the key and says what it takes.
#include <gtest/gtest.h>

#include <string>

#include "common/Tuning.h"
#include "common/TuningReader.h"
#include "support/Files.h"

namespace {

// Reads the file from the source tree on each call, so every edit starts from the unchanged text.
std::string shipped() {
    return engine::test::readFile(std::string(KOBAR_SOURCE_DIR) + "/resources/tuning.json");
}

// The shipped text with its one occurrence of `from` made `to`.
std::string edited(const std::string& from, const std::string& to) {
    std::string text = shipped();
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // A second occurrence could put the fault under another key than the one the case names. If
    // `from` is missing, at + 1 wraps to 0 and this search finds nothing either, so only the check
    // above fails.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " is not unique";
    // replace throws when its position is npos; the guard lets a stale `from` fail as a check and
    // not as an exception.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(TuningFile, TheShippedFileReadsWithTheNumbersTheGameWasMadeWith) {
    std::string error;
    std::optional<Tuning> t = TuningReader::parse(shipped(), error);
    // Has to be an ASSERT: the lines below read through `t`, which is empty after a failed parse.
    ASSERT_TRUE(t) << error;
    // A few cells from each table, at its corners: a slipped row or column moves one of them.
    EXPECT_EQ(t->enemies[0].life, 50);
    // Exact comparison works here because 3, 6.5 and the 0.5 of the wall bonus have exact binary
    // forms.
    EXPECT_EQ(t->enemies[0].speed, 3.0f);
    EXPECT_EQ(t->enemies[19].breakInterval, 30);
    EXPECT_EQ(t->enemies[19].weight, 20);
    EXPECT_EQ(t->enemies[15].speed, 6.5f);
    EXPECT_EQ(t->waves.seconds, 6);
    EXPECT_EQ(t->waves.formations[5][0], 5);
    EXPECT_EQ(t->waves.formations[9][9], 5);
    // The shipped caps are four 6s, three 8s and three 10s. Positions 3 and 4 lie on either side
    // of the first step, so a list shifted by one place either way fails here.
    EXPECT_EQ(t->waves.formationCap[3], 6);
    EXPECT_EQ(t->waves.formationCap[4], 8);
    EXPECT_EQ(t->waves.formationCap[9], 10);
    EXPECT_EQ(t->waves.loneEnemyCap, 11);
    EXPECT_EQ(t->levelWeights[0][0], 20);
    EXPECT_EQ(t->levelWeights[3][9], 200);
    // Places in the upgrade tables are rungs: the file's "10" is place 0 and its "80" is place 7.
    EXPECT_EQ(t->wallLife[0], 100);
    EXPECT_EQ(t->wallLife[7], 150);
    // Damage does not simply rise with the index: place 5 has 40 and place 7 only 20, so a table
    // sorted by value would fail.
    EXPECT_EQ(t->arrowDamage[5], 40);
    EXPECT_EQ(t->arrowDamage[7], 20);
    EXPECT_EQ(t->powerUps.range[4], 600);
    EXPECT_EQ(t->powerUps.range[5], 150);
    EXPECT_EQ(t->powerUps.strikeDamage, 150);
    EXPECT_EQ(t->powerUps.freezeSeconds, 15);
    EXPECT_EQ(t->powerUps.slots[1].rechargeFrames, 1500);
    EXPECT_EQ(t->powerUps.slots[3].opensAboveLevelCode, 40);
    EXPECT_EQ(t->payouts.coinsPerKillWeight, 2);
    EXPECT_EQ(t->payouts.coinsPerLevelCode, 25);
    EXPECT_EQ(t->payouts.wallBonusPerLife, 0.5);
    EXPECT_EQ(t->payouts.victoryGold, 3);
    // Column n holds the file's key n + 1: "2": 4000 under arrowInCoins is read at [2][1].
    EXPECT_EQ(t->prices[0][0], 100);    // the sling's first level
    EXPECT_EQ(t->prices[2][1], 4000);   // the arrow's first upgrade
    EXPECT_EQ(t->prices[2][6], 20000);  // and its last
    EXPECT_EQ(t->prices[6][1], 50);     // the wall's first upgrade costs what its first level does
    EXPECT_EQ(t->prices[0][5], 0);      // past the sling's five levels
    EXPECT_EQ(t->stars.twoFromWallPercent, 40);
    EXPECT_EQ(t->stars.threeFromWallPercent, 75);
    EXPECT_EQ(t->assist.arrowDamagePercent, 150);
}

// Each case makes one edit to the shipped text and expects the parse to fail. Some limits hang on
// another key: 30 for threeFromWallPercent is refused because twoFromWallPercent is 40. A number
// too big for a double, such as 1e400, already fails as JSON, before any range is looked at.
TEST(TuningFile, AFaultIsRefusedNamingItsKey) {
    struct Case {
        // `from` must match the shipped file to the letter and only once, which is why some take
        // in a line break and the next key; a change of number or layout in tuning.json means
        // changing it here too. `says` is a part of the error. In it a list place appears twice,
        // counted from 0 in brackets and from 1 in words: [1] is call 2.
        std::string from, to, says;
    } cases[] = {
        {R"("1": {"life": 50,)", R"("1": {"life": -5,)",
         "enemies.1.life: -5 is out of range; a life is a number more than 0 up to 1000000"},
        {R"("speedPointsPerFrame": 7.0)", R"("speedPointsPerFrame": 0)",
         "enemies.20.speedPointsPerFrame: 0 is out of range"},
        {R"("speedPointsPerFrame": 7.0)", R"("speedPointsPerFrame": "fast")",
         "enemies.20.speedPointsPerFrame: \"fast\" is not a number; a speed in points a frame is a number"},
        {R"("framesBetweenStrikes": 30, "weight": 20}
  })",
         R"("framesBetweenStrikes": 30}
  })",
         "enemies.20.weight is missing"},
        {R"("7": {"life": 100,)", R"("7": {"lfe": 100,)",
         "enemies.7.lfe is not a key of the tuning (misspelt?)"},
        {R"("secondsBetweenWaves": 6,)", R"("secondsBetweenWaves": 6, "secondsBetweenWaves": 3,)",
         "waves.secondsBetweenWaves is given twice"},
        {R"("10": ["b", "e")", R"("10": ["b", "f")",
         "waves.formationsByLevel.10[1] (call 2): \"f\" is not a formation"},
        {R"([6, 6, 6, 6, 8, 8, 8, 10, 10, 10])", R"([6, 6, 6, 6, 8, 8, 8, 10, 10])",
         "waves.formationCapByLevel: [6,6,6,6,8,8,8,10,10] is not a list of 10 caps"},
        {R"("Nri": [20, 25, 30)", R"("Nri": [20, 25.5, 30)",
         "levelWeights.Nri[1] (level 2): 25.5 is not a whole number; a level's weight is a whole number from "
         "1 "
         "to 100000"},
        {R"("Oyo": [60,)", R"("Oyo": [0,)", "levelWeights.Oyo[0] (level 1): 0 is out of range"},
        {R"("lifeByUpgradeIndex": {"10": 100,)", R"("lifeByUpgradeIndex": {"10": 1e400,)", "not valid JSON"},
        {R"("damageByUpgradeIndex": {"10": 15,)", R"("damageByUpgradeIndex": {"10": 15, "90": 5,)",
         "arrows.damageByUpgradeIndex.90 is not a key of the tuning"},
        {R"("idol": {"rechargeFrames": 1500,)", R"("idol": {"rechargeFrames": 0,)",
         "powerUps.slots.idol.rechargeFrames: 0 is out of range; a number of frames is a whole number from 1 "
         "to "
         "1000000"},
        {R"("strikeDamage": 150,)", R"("strikeDamage": [150],)",
         "powerUps.strikeDamage: [150] is not a whole number"},
        {R"("wall": {)", R"("walls": {)", "walls is not a key of the tuning"},
        {R"("arrowInCoins": {"1": 2000, "2": 4000,)", R"("arrowInCoins": {"1": 2000, "2": -4000,)",
         "prices.arrowInCoins.2: -4000 is out of range; a price is a whole number from 0 to 10000000"},
        {R"("5": 500},
    "arrowInCoins")",
         R"("5": 500, "6": 600},
    "arrowInCoins")",
         "prices.spearInCoins.6 is not a key of the tuning"},
        {R"("victoryGold": 3)", R"("victoryGold": -3)",
         "payouts.victoryGold: -3 is out of range; an amount of gold is a whole number from 0 to 100000"},
        {R"("threeFromWallPercent": 75)", R"("threeFromWallPercent": 30)",
         "stars.threeFromWallPercent: 30 is out of range; a percentage no lower than twoFromWallPercent"},
        {R"("arrowDamagePercent": 150)", R"("arrowDamagePercent": 50)",
         "assist.arrowDamagePercent: 50 is out of range"},
        {R"("freezeSeconds": 15,)", R"("freezeSeconds": 15,,)",
         "not valid JSON (Missing a name for object member. on line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string error;
        EXPECT_FALSE(TuningReader::parse(edited(c.from, c.to), error));
        // Looks for a part only, because the message may go on, for instance with the place of a
        // JSON fault.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(TuningReader::parse("[]", error));
    // Equality, where the table looked for a part: the same string is passed to each parse, so an
    // error must replace the one before and not be added to it.
    EXPECT_EQ(error, "the tuning: [] is not an object of keys");
    // This text is also an array, like the one above, but the error is about depth, so depth is
    // checked before the kind of the root.
    EXPECT_FALSE(TuningReader::parse(std::string(300, '[') + std::string(300, ']'), error));
    EXPECT_EQ(error, "nests deeper than 8");
    // Spaces alone are not valid JSON either; the size error shows that the length is checked
    // first. The number in the message also pins kMaxBytes to 262144.
    EXPECT_FALSE(TuningReader::parse(std::string(TuningReader::kMaxBytes + 1, ' '), error));
    EXPECT_EQ(error, "larger than 262144 bytes");
}

TEST(TuningFile, UpgradeIndicesMapToTheirRungs) {
    struct Case {
        // Whole tens from 10 to 80 give index / 10 - 1, so 20 is rung 1. All else gives -1: 15
        // lies between rungs and 90 is past the last. A caller has to rule out -1 before using the
        // rung as an array index.
        int index, rung;
    } cases[] = {{10, 0}, {20, 1}, {80, 7}, {0, -1}, {15, -1}, {90, -1}, {-10, -1}};
    for (const Case& c : cases) EXPECT_EQ(Tuning::rung(c.index), c.rung) << c.index;
}
