#include "HudFixture.h"
#include "battle/Shake.h"
#include "hud/FlyingCoins.h"
#include "hud/LightningStrike.h"

using engine::Vec2;

class HudFeedback : public HudTest {
protected:
    // Kills the enemy with arrows aimed along the bow's line; the frame of the kill has run.
    void arrowKill(Enemy* e) {
        for (int i = 0; i < 20 && e->getState() != Enemy::LIFELESS; ++i) {
            h_.tap({e->getPositionX(), 560});
            for (int f = 0; f < 16 && e->getState() != Enemy::LIFELESS; ++f) h_.frames(1);
        }
        ASSERT_EQ(e->getState(), Enemy::LIFELESS);
    }
    int shown() const { return std::stoi(hud_->getCowriesLabel()->getString()); }
};

// A kill's coins fly to the purse; the counter takes each share as its cowrie lands, never more than
// the balance, and has all of them once the last one is in.
TEST_F(HudFeedback, PaidCoinsFlyToThePurseWhichCountsThemInAsTheyLand) {
    start();
    h_.seconds(0.5f);
    FlyingCoins* coins = hud_->getFlyingCoins();
    ASSERT_NE(coins, nullptr);
    Enemy* e = bringIn(0, {800, 540});
    const int paid = static_cast<int>(e->getWeight() * 2);
    arrowKill(e);
    EXPECT_EQ(balance("coins"), paid);
    EXPECT_EQ(coins->owed(), paid);
    EXPECT_EQ(coins->inFlight(), std::min(paid, FlyingCoins::kMostPerKill));
    EXPECT_EQ(shown(), 0) << "nothing is counted before it lands";

    const Vec2 purse = coins->getPurse();
    const float start = coins->cowrie(0)->getPosition().distance(purse);
    h_.seconds(FlyingCoins::kFlightSeconds * 0.6f);
    EXPECT_LT(coins->cowrie(0)->getPosition().distance(purse), start * 0.8f) << "on its way";
    int last = shown();
    for (int f = 0; f < 90; ++f) {
        h_.frames(1);
        EXPECT_GE(shown(), last);
        EXPECT_LE(shown() + coins->owed(), balance("coins"));
        last = shown();
    }
    EXPECT_EQ(coins->inFlight(), 0);
    EXPECT_EQ(shown(), paid);
    EXPECT_GE(effects("sound/coin.aac"), 1);
}

// Kills that pay nothing send nothing: a fireball's.
TEST_F(HudFeedback, AKillThatPaysNothingSendsNoCoins) {
    start({3, 1});
    chargeTo(2, GameHUD::rechargeFrames(2) + 1);
    Enemy* e = bringIn(0, {1300, 480});
    h_.finger().down(slotCentre(2));
    h_.finger().up({1300, 480});
    for (int f = 0; f < 60; ++f) {
        h_.frames(1);
        EXPECT_EQ(hud_->getFlyingCoins()->inFlight(), 0);
    }
    EXPECT_EQ(e->getState(), Enemy::LIFELESS);
    EXPECT_EQ(balance("coins"), 0);
    EXPECT_EQ(shown(), 0);
}

TEST(FlyingCoinsShare, AKillsCoinsAreSharedAmongAFewCowriesAndWhatFindsNoneIsPaidAtOnce) {
    engine::Harness h;
    struct Case {
        std::vector<int> kills;  // coins of each kill, in turn
        int cowries, owed;
    } cases[] = {
        {{1}, 1, 1},
        {{2}, 2, 2},
        {{5}, 5, 5},
        {{7}, 5, 7},
        {{0}, 0, 0},
        // The fifth kill finds four cowries free: they carry 4 coins each, its other 8 are paid at once.
        {{24, 24, 24, 24, 24}, 24, 24 * 4 + 4 * 4},
    };
    for (const Case& c : cases) {
        engine::RefPtr<FlyingCoins> coins = FlyingCoins::create();
        for (int k : c.kills) coins->launch({100, 100}, k);
        EXPECT_EQ(coins->inFlight(), c.cowries) << c.kills.size();
        EXPECT_EQ(coins->owed(), c.owed) << c.kills.size();
        for (int f = 0; f < 120; ++f) coins->step(1.0f / 60);
        EXPECT_EQ(coins->owed(), 0);
        EXPECT_EQ(coins->inFlight(), 0);
    }
}

// The bolt comes down on the point of the drop with the thunder, and all of it is gone when the
// strike's shake ends.
TEST_F(HudFeedback, TheLightningIsSeenWhereItStrikesForAsLongAsItsShake) {
    start({4, 1});
    chargeTo(3, GameHUD::rechargeFrames(3) + 1);
    LightningStrike* strike = hud_->getLightning();
    ASSERT_NE(strike, nullptr);
    EXPECT_FALSE(strike->getBolt()->isVisible());
    const Vec2 at{1250, 430};
    h_.finger().down(slotCentre(3));
    h_.finger().up(at);
    EXPECT_EQ(effects(LightningStrike::kThunderSound), 1);
    EXPECT_TRUE(strike->isStriking());
    EXPECT_TRUE(strike->getBolt()->isVisible());
    EXPECT_EQ(strike->getBolt()->getPosition(), at);
    EXPECT_EQ(strike->getFlash()->getPosition(), at);
    // Its top reaches above the screen whatever the height it strikes at.
    EXPECT_GE(at.y + 1000 * strike->getBolt()->getScaleY(), Util::screenSize().height);

    // The shake's first step comes a frame after the drop: the two end within a frame of each other.
    const int shakeFrames = static_cast<int>(LightningStrike::kSeconds * 60 + 0.5f);
    int frames = 0;
    while (battle_->getNumberOfRunningActions() > 0 && frames < 120) {
        if (frames < shakeFrames - 1) {
            EXPECT_TRUE(strike->getFlash()->isVisible()) << frames;
        }
        h_.frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, shakeFrames, 1);
    EXPECT_FALSE(strike->isStriking());
    for (engine::Sprite* s : {strike->getBolt(), strike->getFlash(), strike->getScorch(), strike->getSky()})
        EXPECT_FALSE(s->isVisible());
}
