// What a player who buys by need is told: the ways weighed, the choice among their trials, and the
// trial battles that weigh them.
#include <gtest/gtest.h>

#include <algorithm>

#include "PurchaseTrials.h"

using namespace balance;

namespace {

const std::string kQuestion =
    "{\"ask\":\"buy\",\"world\":1,\"level\":4,\"coins\":4120,\"gold\":60,\"upgrades\":{\"arrow\":10,"
    "\"fireball\":20,\"ice\":10,\"idol\":10,\"wall\":10,\"lightning\":10},\"affordable\":[\"arrow\",\"wall\"]"
    "}";

TEST(PurchaseTrialsTest, AQuestionIsReadAndEachAffordableThingIsAWayOneLevelUp) {
    std::string why;
    const std::optional<Question> q = parseQuestion(kQuestion, why);
    ASSERT_TRUE(q) << why;
    EXPECT_EQ(q->level, (LevelId{1, 4}));
    EXPECT_EQ(q->upgrades, (std::array<int, kUpgradeKinds>{10, 10, 10, 10, 20, 10}));
    EXPECT_EQ(q->affordable, (std::vector<int>{0, 1}));
    const std::vector<TrialKey> keys = trialKeys(1, 2, *q);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].upgrades, q->upgrades) << "first the upgrades held";
    EXPECT_EQ(keys[1].upgrades[0], 20);
    EXPECT_EQ(keys[2].upgrades[1], 20);
    EXPECT_EQ(keys[2].upgrades[0], 10);
    EXPECT_EQ(keys[2].side, 1);
    EXPECT_EQ(keys[2].profile, 2);

    for (const std::string& bad :
         {std::string("{}"), std::string("arrow please"),
          kQuestion.substr(0, kQuestion.find(",\"affordable\"")) + "}",
          std::string(kQuestion).replace(kQuestion.find("\"wall\"]"), 6, "\"sling\"]"),
          std::string(kQuestion).replace(kQuestion.find("\"level\":4"), 9, "\"level\":11")})
        EXPECT_FALSE(parseQuestion(bad, why)) << bad;
}

TEST(PurchaseTrialsTest, TheAnswerIsTheWayThatWinsMostIfItBeatsBuyingNothing) {
    std::string why;
    const Question q = *parseQuestion(kQuestion, why);
    struct Case {
        std::vector<TrialScore> scores;  // nothing, arrow, wall
        const char* buys;
    };
    const Case cases[] = {
        {{{8, 0, 300}, {8, 6, 700}, {8, 2, 500}}, "arrow"}, {{{8, 0, 300}, {8, 2, 500}, {8, 6, 700}}, "wall"},
        {{{8, 3, 600}, {8, 3, 600}, {8, 3, 600}}, ""},       // nothing does better
        {{{8, 3, 600}, {8, 3, 607}, {8, 2, 800}}, ""},       // a hair further on: not worth it
        {{{8, 3, 600}, {8, 3, 608}, {8, 3, 608}}, "arrow"},  // a point on the mean; the first of equals
        {{{8, 0, 400}, {8, 0, 500}, {8, 0, 300}}, "arrow"},  // no wins: the furthest way
        {{{8, 5, 700}, {8, 4, 800}, {8, 4, 800}}, ""},       // fewer wins, however far
    };
    for (const Case& c : cases)
        EXPECT_EQ(answer(q, c.scores), std::string("{\"buy\":\"") + c.buys + "\"}") << c.buys;
}

TEST(PurchaseTrialsTest, EveryWayIsFoughtThroughTheSameBattlesWithItsOwnUpgrades) {
    Plan plan;
    std::string why;
    plan.profiles = {*PlayerSkill::parse("regular:buys=need", &why), *PlayerSkill::parse("expert", &why)};
    const Question q = *parseQuestion(kQuestion, why);
    const std::vector<TrialKey> keys = trialKeys(0, 0, q);
    EXPECT_EQ(trialJob(plan, keys[0], 3).seed, trialJob(plan, keys[1], 3).seed);
    EXPECT_EQ(trialJob(plan, keys[0], 3).epoch, trialJob(plan, keys[2], 3).epoch);
    EXPECT_NE(trialJob(plan, keys[0], 3).seed, trialJob(plan, keys[0], 4).seed);
    TrialKey other = keys[0];
    other.profile = 1;
    EXPECT_NE(trialJob(plan, keys[0], 3).seed, trialJob(plan, other, 3).seed);

    const std::vector<std::string> args = trialCommand(plan, keys[1], 0, "/d", "/c.json");
    auto after = [&](const std::string& flag) {
        const auto at = std::find(args.begin(), args.end(), flag);
        return at == args.end() || at + 1 == args.end() ? std::string("(none)") : *(at + 1);
    };
    EXPECT_EQ(after("--upgrades"), "arrow=20,fireball=20");
    EXPECT_EQ(after("--level"), "1-4");
    EXPECT_EQ(after("--battles"), "1");
    EXPECT_EQ(after("--player"), "regular:buys=need:buys=0") << "a single battle asks nothing";
    EXPECT_EQ(after("--advice-fd"), "(none)");
    EXPECT_EQ(after("--upgrades"), "arrow=20,fireball=20");
}

}  // namespace
