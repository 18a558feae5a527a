// What a player who buys by need is told: the ways weighed, the choice among their trials, and the
// trial battles that weigh them.
#include <gtest/gtest.h>

#include <algorithm>

#include "PurchaseTrials.h"

using namespace balance;

namespace {

// 4120 coins and 60 gold: the arrow and the wall are paid, the idol's next level is not, and the
// fireball's slot is not open at 1-4.
const std::string kQuestion =
    "{\"ask\":\"buy\",\"world\":1,\"level\":4,\"coins\":4120,\"gold\":60,\"upgrades\":{\"arrow\":10,"
    "\"fireball\":20,\"ice\":10,\"idol\":40,\"wall\":10,\"lightning\":10},\"next\":[{\"thing\":\"arrow\","
    "\"price\":4000,\"in\":\"coins\",\"acts\":true},{\"thing\":\"wall\",\"price\":50,\"in\":\"gold\","
    "\"acts\":true},"
    "{\"thing\":\"fireball\",\"price\":15,\"in\":\"gold\",\"acts\":false},{\"thing\":\"idol\",\"price\":65,"
    "\"in\":\"gold\",\"acts\":true}]}";

TEST(PurchaseTrialsTest, AQuestionIsReadAndEachNextLevelIsAWayOneLevelUp) {
    std::string why;
    const std::optional<Question> q = parseQuestion(kQuestion, why);
    ASSERT_TRUE(q) << why;
    EXPECT_EQ(q->level, (LevelId{1, 4}));
    EXPECT_EQ(q->upgrades, (std::array<int, kUpgradeKinds>{10, 10, 10, 40, 20, 10}));
    ASSERT_EQ(q->next.size(), 3u);
    EXPECT_EQ(q->next[0].kind, 0);
    EXPECT_TRUE(q->next[0].affordable);
    EXPECT_EQ(q->next[1].currency, "gold");
    EXPECT_TRUE(q->next[1].affordable);
    EXPECT_EQ(q->next[2].price, 65);
    EXPECT_FALSE(q->next[2].affordable) << "60 gold";
    // With 3000 coins the arrow is not weighed: nothing else is paid in coins.
    std::string poorer = kQuestion;
    poorer.replace(poorer.find("4120"), 4, "3000");
    const std::optional<Question> p = parseQuestion(poorer, why);
    ASSERT_TRUE(p) << why;
    ASSERT_EQ(p->next.size(), 2u);
    EXPECT_EQ(p->next[0].kind, 1);
    const std::vector<TrialKey> keys = trialKeys(1, 2, *q);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].upgrades, q->upgrades) << "first the upgrades held";
    EXPECT_EQ(keys[1].upgrades[0], 20);
    EXPECT_EQ(keys[2].upgrades[1], 20);
    EXPECT_EQ(keys[2].upgrades[0], 10);
    EXPECT_EQ(keys[3].upgrades[3], 50);
    EXPECT_EQ(keys[2].side, 1);
    EXPECT_EQ(keys[2].profile, 2);

    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    for (const std::string& bad :
         {std::string("{}"), std::string("arrow please"),
          kQuestion.substr(0, kQuestion.find(",\"next\"")) + "}",
          replaced(kQuestion, "\"idol\",\"price\"", "\"sling\",\"price\""),
          replaced(kQuestion, "\"in\":\"gold\",\"acts\":true}]", "\"in\":\"gems\",\"acts\":true}]"),
          replaced(kQuestion, "\"acts\":false", "\"acts\":0"),
          replaced(kQuestion, "\"price\":65", "\"price\":-1"),
          replaced(kQuestion, "\"level\":4", "\"level\":11")})
        EXPECT_FALSE(parseQuestion(bad, why)) << bad;
}

TEST(PurchaseTrialsTest, TheAnswerIsTheBestPaidWayThatBeatsBuyingNothingUnlessItsPurseSavesForBetter) {
    std::string why;
    const Question q = *parseQuestion(kQuestion, why);
    struct Case {
        std::vector<TrialScore> scores;  // nothing, arrow, wall, idol
        const char* buys;
    };
    const Case cases[] = {
        {{{8, 0, 300}, {8, 6, 700}, {8, 2, 500}, {8, 0, 300}}, "arrow"},
        {{{8, 0, 300}, {8, 2, 500}, {8, 6, 700}, {8, 0, 300}}, "wall"},
        {{{8, 3, 600}, {8, 3, 600}, {8, 3, 600}, {8, 3, 600}}, ""},  // nothing does better
        {{{8, 3, 600}, {8, 3, 607}, {8, 2, 800}, {8, 3, 600}}, ""},  // a hair further on: not worth it
        {{{8, 3, 600}, {8, 3, 608}, {8, 3, 608}, {8, 3, 600}},
         "arrow"},  // a point on the mean; the first of equals
        {{{8, 0, 400}, {8, 0, 500}, {8, 0, 300}, {8, 0, 300}}, "arrow"},  // no wins: the furthest way
        {{{8, 5, 700}, {8, 4, 800}, {8, 4, 800}, {8, 4, 800}}, ""},       // fewer wins, however far
        // The idol would do best, but 60 gold do not pay it: the gold is saved, the coins are spent.
        {{{8, 0, 300}, {8, 1, 400}, {8, 2, 500}, {8, 5, 700}}, "arrow"},
        {{{8, 0, 300}, {8, 0, 300}, {8, 2, 500}, {8, 5, 700}}, ""},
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
    EXPECT_EQ(after("--upgrades"), "arrow=20,idol=40,fireball=20");
    EXPECT_EQ(after("--level"), "1-4");
    EXPECT_EQ(after("--battles"), "1");
    EXPECT_EQ(after("--player"), "regular:buys=need:buys=0") << "a single battle asks nothing";
    EXPECT_EQ(after("--advice-fd"), "(none)");
}

}  // namespace
