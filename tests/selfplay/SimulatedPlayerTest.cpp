// The simulated player as a person would be measured: its touches are caught where the battle and
// the HUD receive them, through the engine's dispatcher, and compared with its skill's numbers.
#include <cmath>
#include <vector>

#include "battle/Weapon.h"
#include "common/BattleJournal.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/ui/Helper.h"
#include "hud/HudFixture.h"
#include "selfplay/AutoPlayer.h"
#include "selfplay/PlayerSkill.h"
#include "selfplay/SimulatedPlayer.h"

namespace {

struct SeenTap {
    int frame;
    engine::Vec2 at;
    engine::Vec2 body;  // the aimed enemy's body centre when the tap came
};

PlayerSkill personWith(const std::string& changes) {
    std::string why;
    std::optional<PlayerSkill> s = PlayerSkill::parse("regular:" + changes, &why);
    EXPECT_TRUE(s) << why;
    return s.value_or(PlayerSkill{});
}

struct Stats {
    double mean = 0, deviation = 0, withinOne = 0;
};
Stats statsOf(const std::vector<double>& v) {
    Stats s;
    for (double x : v) s.mean += x;
    s.mean /= static_cast<double>(v.size());
    for (double x : v) s.deviation += (x - s.mean) * (x - s.mean);
    s.deviation = std::sqrt(s.deviation / static_cast<double>(v.size() - 1));
    for (double x : v) s.withinOne += std::abs(x - s.mean) <= s.deviation ? 1 : 0;
    s.withinOne /= static_cast<double>(v.size());
    return s;
}

}  // namespace

class SimulatedPlayerTest : public HudTest {
protected:
    // A battle played by a person of that skill; every touch that begins is noted before the battle
    // or the HUD sees it.
    void play(const PlayerSkill& skill, Options o = {}) {
        h_.playItself({.player = skill, .playerSeed = 42});
        // The player's stream is the seed's and the battle's number in the run: the first here.
        start(o);
        ASSERT_NE(h_.selfPlayer()->simulatedPlayer(), nullptr);
        battle_->getWall()->setLifeMeter(1e9f);
        auto* probe = engine::EventListenerTouchOneByOne::create();
        probe->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            engine::Vec2 body;
            if (watched_) body = {watched_->getPositionX(), watched_->getRect().getMidY()};
            taps_.push_back({frame_, t->getLocation(), body});
            return false;
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(probe, -1);
    }
    // An enemy that the arrows do not kill, brought in at a point.
    Enemy* bringInTough(std::size_t index, engine::Vec2 at) {
        Enemy* e = bringIn(index, at);
        e->setLifeMeter(1e9f);
        return e;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i, ++frame_) h_.frames(1);
    }

    std::vector<SeenTap> taps_;
    Enemy* watched_ = nullptr;
    int frame_ = 0;
};

class TapRate : public SimulatedPlayerTest, public ::testing::WithParamInterface<double> {};

TEST_P(TapRate, TapsAtItsOwnRateWhateverTheCadenceLetsThrough) {
    const double rate = GetParam();
    {
        play(personWith("rate=" + std::to_string(rate) + ":jitter=0.2:noise=0:reaction=0:powerups=0"));
        watched_ = bringInTough(0, {900, 400});
        run(60);  // the first target seen
        const std::size_t before = taps_.size();
        run(3600);
        const double perSecond = static_cast<double>(taps_.size() - before) / 60.0;
        EXPECT_NEAR(perSecond, rate, rate * 0.04);
        // The battle fires at most once per cadence, so a finger faster than it wastes taps.
        EXPECT_LE(battle_->getShotsFired(), 60 * 60 / (DefenderMain::kTapCadenceFrames + 1) + 5);
    }
}
INSTANTIATE_TEST_SUITE_P(Rates, TapRate, ::testing::Values(1.5, 2.5, 4.0, 6.0));

TEST_F(SimulatedPlayerTest, TapsScatterRoundTheBodyAsANormalDistributionOfTheGivenDeviation) {
    play(personWith("rate=4:jitter=0:noise=40:reaction=0:powerups=0"));
    watched_ = bringInTough(0, {700, 500});
    while (watched_->getState() != Enemy::ATTACKING && frame_ < 2000) run(1);
    ASSERT_EQ(watched_->getState(), Enemy::ATTACKING) << "standing at the wall, still";
    taps_.clear();
    run(60 * 300);
    ASSERT_GT(taps_.size(), 1000u);
    std::vector<double> dx, dy;
    for (const SeenTap& t : taps_) {
        dx.push_back(t.at.x - t.body.x);
        dy.push_back(t.at.y - t.body.y);
    }
    for (const Stats& s : {statsOf(dx), statsOf(dy)}) {
        EXPECT_NEAR(s.mean, 0, 3 * 40 / std::sqrt(static_cast<double>(taps_.size())));
        EXPECT_NEAR(s.deviation, 40, 40 * 0.06);
        EXPECT_NEAR(s.withinOne, 0.683, 0.03) << "the shape of a normal distribution";
    }
}

class Leading : public SimulatedPlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Leading, WithoutNoiseATapLandsOnTheBodyOrWhereTheArrowWillMeetIt) {
    const bool leads = GetParam();
    {
        play(personWith(std::string("noise=0:reaction=0:powerups=0:lead=") + (leads ? "1" : "0")));
        watched_ = bringInTough(0, {1600, 500});
        std::vector<engine::Vec2> meant;
        auto* probe = engine::EventListenerTouchOneByOne::create();
        probe->onTouchBegan = [&](engine::Touch*, engine::Event*) {
            meant.push_back(AutoPlayer::leadPoint(Weapon::bowPoint(), *watched_));
            return false;
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(probe, -2);
        run(120);
        ASSERT_FALSE(taps_.empty());
        ASSERT_EQ(watched_->getState(), Enemy::MOVING);
        for (std::size_t i = 0; i < taps_.size(); ++i) {
            const engine::Vec2 expected = leads ? meant[i] : taps_[i].body;
            EXPECT_FLOAT_EQ(taps_[i].at.x, expected.x);
            EXPECT_FLOAT_EQ(taps_[i].at.y, expected.y);
        }
        if (leads) {
            EXPECT_LT(taps_.back().at.x, taps_.back().body.x - 100) << "well ahead of the body";
        }
    }
}
INSTANTIATE_TEST_SUITE_P(LeadOrNot, Leading, ::testing::Bool());

class Reaction : public SimulatedPlayerTest, public ::testing::WithParamInterface<double> {};

TEST_P(Reaction, ANewTargetIsFirstTappedAfterTheReactionTime) {
    const double reaction = GetParam();
    {
        play(personWith("rate=4:jitter=0:noise=0:powerups=0:reaction=" + std::to_string(reaction)));
        const int delay = static_cast<int>(std::lround(reaction * 60));
        EXPECT_EQ(h_.selfPlayer()->simulatedPlayer()->reactionFrames(), delay);
        watched_ = bringInTough(0, {1500, 400});
        run(delay + 30);
        ASSERT_FALSE(taps_.empty());
        EXPECT_EQ(taps_.front().frame, delay);

        // A nearer enemy takes the finger off the first one, and is tapped only once it has been seen.
        run(100);
        watched_ = bringInTough(1, {watched_->getPositionX() - 300, 700});
        const int switched = frame_;
        const std::size_t before = taps_.size();
        run(delay + 30);
        ASSERT_GT(taps_.size(), before);
        // Once seen, the next beat of the finger's rhythm goes to it.
        const int gap = 60 / 4;
        EXPECT_GE(taps_[before].frame, switched + delay);
        EXPECT_LE(taps_[before].frame, switched + std::max(delay, gap));
        EXPECT_FLOAT_EQ(taps_[before].at.x, taps_[before].body.x) << "at the new one";
    }
}
INSTANTIATE_TEST_SUITE_P(Delays, Reaction, ::testing::Values(0.0, 0.5, 1.2));

TEST_F(SimulatedPlayerTest, ALitSlotIsDraggedOntoAGroupThroughTheHud) {
    play(personWith("reaction=0.2:powerup-skill=1:noise=0:rate=0.1"), {2, 1});
    chargeTo(0, 901);
    Enemy* a = bringInTough(0, {1300, 500});
    Enemy* b = bringInTough(1, {1340, 540});
    run(60 + SimulatedPlayer::kDragFrames + 2);
    EXPECT_EQ(hud_->getPowerUpsUsed(), 1);
    EXPECT_EQ(a->getState(), Enemy::FREEZE);
    EXPECT_EQ(b->getState(), Enemy::FREEZE);
    EXPECT_GE(taps_.size(), 1u);
    EXPECT_TRUE(hud_->getSlotWidget(0)->getBoundingBox().containsPoint(taps_.front().at))
        << "the drag began on the slot";
}

TEST_F(SimulatedPlayerTest, ItReadsTheTutorialAndAStrayPauseAndAnswersThemWithTaps) {
    play(personWith("reaction=0.5:powerups=0"), {.newPlayer = true, .waves = true});
    int shownAt = -1;
    while (frame_ < 1200 && shownAt < 0) {
        run(1);
        if (hud_->getTutorialLayer()->isVisible()) shownAt = frame_;
    }
    ASSERT_GE(shownAt, 0);
    EXPECT_TRUE(battle_->isPaused());
    run(SimulatedPlayer::kReadingFrames + 1);
    EXPECT_FALSE(hud_->getTutorialLayer()->isVisible());
    EXPECT_FALSE(battle_->isPaused());
    EXPECT_EQ(hud_->getTutorialStep(), 2);

    // A tap on the pause button, as a stray one of its own would be: it resumes after its reaction.
    engine::ui::Widget* pause = hud_->getPauseButton();
    const engine::Size s = pause->getContentSize();
    h_.tap(pause->convertToWorldSpace({s.width / 2, s.height / 2}));
    ASSERT_TRUE(battle_->isPaused());
    run(29);
    EXPECT_TRUE(battle_->isPaused());
    run(3);
    EXPECT_FALSE(battle_->isPaused());
}
