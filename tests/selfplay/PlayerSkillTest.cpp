/*
 * Checks how a player's skill is read from a text such as "regular:rate=3.25:noise=0", a profile
 * name followed by changes, and how the dice behave that supply random draws. The parser tests
 * cover what a change overrides, what stays from the profile, which changes keep the perfect
 * player perfect, and the reason given for a refusal. The dice test compares streams by seed, then
 * measures a long run of draws against the known shares of a normal distribution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "selfplay/PlayerSkill.h"
#include "selfplay/SkillDice.h"

namespace {

TEST(PlayerSkillTest, NamedProfilesAndTheirChanges) {
    std::string why;
    for (const std::string& name : PlayerSkill::profileNames()) {
        std::optional<PlayerSkill> s = PlayerSkill::parse(name, &why);
        ASSERT_TRUE(s) << name << ": " << why;
        EXPECT_EQ(s->name, name);
        // The flag belongs to one profile alone; the other names must leave it off.
        EXPECT_EQ(s->perfect, name == "perfect");
    }
    std::optional<PlayerSkill> casual = PlayerSkill::parse("casual", &why);
    std::optional<PlayerSkill> expert = PlayerSkill::parse("expert", &why);
    EXPECT_LT(casual->tapsPerSecond, expert->tapsPerSecond);
    EXPECT_GT(casual->aimNoise, expert->aimNoise);
    EXPECT_GT(casual->reactionSeconds, expert->reactionSeconds);

    std::optional<PlayerSkill> s =
        PlayerSkill::parse("regular:rate=3.25:noise=0:lead=1:buys=no:patience=4:powerup-skill=0.75", &why);
    ASSERT_TRUE(s) << why;
    // The name keeps the whole description, changes included, not just the profile it began with.
    EXPECT_EQ(s->name, "regular:rate=3.25:noise=0:lead=1:buys=no:patience=4:powerup-skill=0.75");
    EXPECT_DOUBLE_EQ(s->tapsPerSecond, 3.25);
    EXPECT_DOUBLE_EQ(s->aimNoise, 0);
    EXPECT_TRUE(s->leads);
    EXPECT_FALSE(s->buysUpgrades);
    EXPECT_EQ(s->patience, 4);
    EXPECT_DOUBLE_EQ(s->powerUpSkill, 0.75);
    EXPECT_DOUBLE_EQ(s->reactionSeconds, PlayerSkill::parse("regular", &why)->reactionSeconds) << "kept";
    // Searching backwards from position 0 tests for a prefix. The space after the number keeps a
    // longer one, such as 3.255, from passing.
    EXPECT_EQ(PlayerSkill::parse("regular:rate=3.25", &why)->describe().rfind("rate=3.25 ", 0), 0u);

    // Any change makes a person of the perfect player, with the perfect numbers it did not change.
    std::optional<PlayerSkill> p = PlayerSkill::parse("perfect:noise=15", &why);
    ASSERT_TRUE(p);
    // Changed noise clears the flag, while the replays, assist, patience and buys given further
    // down leave it set.
    EXPECT_FALSE(p->perfect);
    EXPECT_DOUBLE_EQ(p->aimNoise, 15);
    EXPECT_DOUBLE_EQ(p->tapsPerSecond, 4);
    // How long it bears a campaign and whether it buys leave it the game's own player.
    // Replays and the assist mode leave the perfect player the game's own self-player, and show.
    auto assisted = PlayerSkill::parse("perfect:replays=2:assist=75", &why);
    ASSERT_TRUE(assisted) << why;
    EXPECT_TRUE(assisted->perfect);
    EXPECT_EQ(assisted->replays, 2);
    EXPECT_EQ(assisted->assistPercent, 75);
    EXPECT_NE(assisted->describe().find(" replays=2 assist=75"), std::string::npos) << assisted->describe();
    p = PlayerSkill::parse("perfect:patience=300:buys=0", &why);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->perfect);
    EXPECT_EQ(p->patience, 300);
    EXPECT_FALSE(p->buysUpgrades);
}

TEST(PlayerSkillTest, ABadDescriptionIsRefusedWithItsReason) {
    struct Case {
        const char* player;
        const char* reason;
    };
    // Several rows sit just past a limit: a rate of 0 is refused though a noise of 0 is accepted
    // above, and an assist of 101 is refused where 75 passes. A parameter without "=" is reported
    // as having an empty value.
    const Case cases[] = {
        {"pro", "unknown player profile \"pro\""},
        {"", "unknown player profile \"\""},
        {"casual:speed=3", "unknown player parameter \"speed\""},
        {"casual:rate=0", "bad value \"0\" for player parameter rate"},
        {"casual:rate=fast", "bad value \"fast\" for player parameter rate"},
        {"casual:rate", "bad value \"\" for player parameter rate"},
        {"casual:noise=-1", "bad value \"-1\" for player parameter noise"},
        {"casual:jitter=1.5", "bad value \"1.5\" for player parameter jitter"},
        {"casual:lead=maybe", "bad value \"maybe\" for player parameter lead"},
        {"casual:patience=2.5", "bad value \"2.5\" for player parameter patience"},
        {"casual:powerup-skill=2", "bad value \"2\" for player parameter powerup-skill"},
        {"casual:replays=-1", "bad value \"-1\" for player parameter replays"},
        {"casual:assist=40", "bad value \"40\" for player parameter assist"},
        {"casual:assist=101", "bad value \"101\" for player parameter assist"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a reason left by the one before cannot satisfy the
        // check.
        std::string why;
        EXPECT_FALSE(PlayerSkill::parse(c.player, &why)) << c.player;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.player << ": " << why;
    }
}

TEST(SkillDiceTest, OneSeedOneStreamAndNormalDrawsOfMeanZeroAndDeviationOne) {
    SkillDice a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        // Each draw moves the stream on, so the value is kept and compared twice; drawing again
        // for the second comparison would put the first stream out of step with its twin.
        const std::uint64_t x = a.next();
        EXPECT_EQ(x, b.next());
        // Once a difference is found the third stream is no longer drawn from; one unequal pair is
        // enough.
        differs = differs || x != c.next();
    }
    EXPECT_TRUE(differs);

    SkillDice d(1);
    // With this many draws the mean strays by about 1/sqrt(200000) = 0.0022, so the 0.01 allowed
    // below is more than four times the usual error. The seed is fixed, which makes the result
    // repeatable.
    constexpr int kDraws = 200000;
    // The extremes start at the wrong ends of the range, so that the first draws replace them.
    double sum = 0, squares = 0, within = 0, beyondTwo = 0, lowest = 1, highest = 0;
    for (int i = 0; i < kDraws; ++i) {
        const double z = d.normal();
        sum += z;
        squares += z * z;
        within += std::abs(z) <= 1 ? 1 : 0;
        beyondTwo += std::abs(z) > 2 ? 1 : 0;
        // Uniform draws are taken in turn with the normal ones from the same dice, so both must
        // hold up when mixed.
        const double u = d.uniform();
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
    }
    EXPECT_NEAR(sum / kDraws, 0, 0.01);
    // This is the deviation about zero rather than about the measured mean; the check before it
    // keeps the two nearly equal.
    EXPECT_NEAR(std::sqrt(squares / kDraws), 1, 0.01);
    // Mean and deviation alone would not prove the shape: an even spread with the same two figures
    // has only about 0.577 of its draws within one deviation, and none beyond two.
    EXPECT_NEAR(within / kDraws, 0.6827, 0.005);
    EXPECT_NEAR(beyondTwo / kDraws, 0.0455, 0.003);
    EXPECT_GE(lowest, 0);
    // The range is half open: 0 may be drawn, 1 may not.
    EXPECT_LT(highest, 1);
    EXPECT_LT(lowest, 0.001);
    EXPECT_GT(highest, 0.999);

    // Seeds made from one base are apart from each other and from the base.
    EXPECT_NE(SkillDice::mix(1, 0), SkillDice::mix(1, 1));
    EXPECT_NE(SkillDice::mix(1, 0), SkillDice::mix(2, 0));
    // The result depends on the two arguments alone, so the same pair gives the same seed again.
    EXPECT_EQ(SkillDice::mix(1, 5), SkillDice::mix(1, 5));
}

}  // namespace
