/*
 * Plays battles to their end through the real HUD and checks what the end dialogs show, what gets
 * paid and where their buttons lead. A test starts a battle with the fixture, sets the wall or the
 * purse directly, then calls gameOver or opens the ad offer and reads the resulting nodes by name.
 * Answers to the offer come through the shared Java bridge, whose callbacks last as long as the
 * HUD does. Cases in one test share the harness, so store balances, level results and the log
 * carry over from case to case even though the director is reset in between.
 */
#include "HudFixture.h"
#include "battle/Wall.h"
#include "common/SceneFactory.h"
#include "economy/Currency.h"
#include "engine/node/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "online/DrelkoProfileManager.h"
#include "progression/LevelManager.h"
#include "scenes/LandingPage.h"
#include "scenes/Market.h"

using engine::DesktopJavaBridge;
using engine::ui::Helper;

namespace {
// A name that is not found gives "<missing>" instead of a null dereference, so the comparison
// fails with a readable message and the test goes on.
std::string text(engine::Node* root, const char* name) {
    auto* t = Helper::seekByName<engine::ui::Text>(root, name);
    return t ? t->getString() : "<missing>";
}
// The same instance that the fixture's SetUp resets, so messages and callbacks of an earlier test
// do not show up here.
DesktopJavaBridge& bridge() {
    return DesktopJavaBridge::shared();
}
}  // namespace

class EndDialogs : public HudTest {};

TEST_F(EndDialogs, AVictoryPaysTheLevelCodeTimes25PlusHalfTheWallAndThreeGold) {
    // The level code is world * 10 + level, so 2-3 is 23 and pays 23 * 25 = 575, while 4-10 is 50
    // and pays 1250. The bonus is half the wall cut to a whole number: 73.9 gives 36.95, hence 36,
    // and 1.99 gives 0.995, hence 0.
    struct Case {
        int world, level;
        float wall;
        int levelScore, bonus;
    } cases[] = {
        // In campaign order: each case completes the levels before it.
        {1, 1, 0, 275, 0},                           // a wall at nothing pays exactly the level
        {1, 1, 1.99f, 275, 0},  {1, 1, -6, 275, 0},  // a wall below nothing takes nothing away
        {2, 3, 0, 575, 0},                           // world 2, level 3: +575 before the bonus
        {2, 3, 73.9f, 575, 36},                      // half the wall, truncated
        {4, 10, 100, 1250, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.world << "-" << c.level << " wall " << c.wall);
        // Drops the battle of the case before, so that start() builds a new one with an unfinished
        // game.
        engine::Director::getInstance()->reset();
        start({c.world, c.level});
        battle_->getWall()->setLifeMeter(c.wall);
        // Read just before the ending, because the store keeps the payouts of the earlier cases;
        // only the difference belongs to this one.
        const int coins = balance(currency::kCoins), gold = balance(currency::kGold);
        battle_->gameOver(true);
        // Played again as the present level by the next case.
        levelAt(c.world, c.level)->setCompleted(false);
        EXPECT_EQ(balance(currency::kCoins) - coins, c.levelScore + c.bonus);
        EXPECT_EQ(balance(currency::kGold) - gold, 3);
        engine::Node* dialog = hud_->getEndDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getLocalZOrder(), 20);
        EXPECT_EQ(text(dialog, "level_score"), "+" + std::to_string(c.levelScore));
        EXPECT_EQ(text(dialog, "wall_score"), "+" + std::to_string(c.bonus));
        EXPECT_EQ(text(dialog, "gold_score"), "+3");
        EXPECT_NE(Helper::seekWidgetByName(dialog->getChildByName("gameoverbg"), "ContinueBtn"), nullptr);
        EXPECT_NE(Helper::seekWidgetByName(dialog->getChildByName("gameoverbg"), "FreeBtn"), nullptr);
    }
}

// Level 2-3 pays 575 and half of a wall of 40 adds 20, which makes 595. No high score is stored
// beforehand, so this payout is the best so far.
TEST_F(EndDialogs, TheVictoryPayoutBecomesTheScoreWhenItIsTheBestYet) {
    start({2, 3});
    battle_->getWall()->setLifeMeter(40);
    battle_->gameOver(true);
    EXPECT_EQ(h_.game().settings().getIntegerForKey(DrelkoProfileManager::kHighScoreKey, 0), 595);
}

TEST_F(EndDialogs, AWonBattleOpensTheDialogWithItsOpeningPlayedOnce) {
    start();
    battle_->gameOver(true);
    engine::Node* dialog = hud_->getEndDialog();
    ASSERT_NE(dialog, nullptr);
    engine::Node* panel = dialog->getChildByName("gameoverbg");
    ASSERT_NE(panel, nullptr);
    // Lets the opening animation run out; the panel must then rest at full size and full opacity,
    // with its button visible.
    h_.frames(16);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
    EXPECT_EQ(panel->getOpacity(), 255);
    EXPECT_TRUE(h_.findVisibleNode("ContinueBtn"));
}

TEST_F(EndDialogs, ALostBattleOpensTheBreachDialogAndPaysNothing) {
    start();
    // Given after the battle has started, as kill coins would be. The balances were zero before,
    // so the checks below can compare totals instead of differences.
    h_.game().store().giveItem(currency::kCoins, 10);  // earned by kills, they stay
    battle_->gameOver(false);
    EXPECT_EQ(balance(currency::kCoins), 10);
    EXPECT_EQ(balance(currency::kGold), 0);
    engine::Node* dialog = hud_->getEndDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Breach");
    EXPECT_NE(Helper::seekWidgetByName(dialog, "continueBtn"), nullptr);
    EXPECT_NE(Helper::seekWidgetByName(dialog, "amouryBtn"), nullptr);
}

// Each button leads on by replacing the battle; Back is the main button of either dialog. Try
// again fights the same level, a replay of a won one too.
TEST_F(EndDialogs, TheDialogsLeadOnToTheLandingPageTheArmouryOrTheSameLevelAgain) {
    // The kind of layer expected at the front of the running scene once the button has been
    // handled.
    enum To { kLanding, kArmoury, kBattle };
    struct Case {
        bool won;
        const char* button;  // null: the Back key
        To to;
        bool replay = false;
    } cases[] = {
        {true, "ContinueBtn", kLanding},  {true, "FreeBtn", kArmoury},        {true, nullptr, kLanding},
        {false, "continueBtn", kLanding}, {false, "amouryBtn", kArmoury},     {false, nullptr, kLanding},
        {false, "retryBtn", kBattle},     {false, "retryBtn", kBattle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.won ? "won, " : "lost, ") << (c.button ? c.button : "Back")
                                        << (c.replay ? ", a replay" : ""));
        engine::Director::getInstance()->reset();
        h_.game().levels().clearChosenLevel();
        h_.game().levels().makePresent(1, 3);  // whatever the cases before won
        start({1, 3});
        // start() has made 1-3 the present level and thereby completed 1-2, which can now be
        // chosen for a replay. The battle is then built a second time by hand, and battle_ and
        // hud_ must be fetched again because they still point into the scene that the reset
        // dropped.
        if (c.replay) {
            ASSERT_TRUE(h_.game().levels().chooseLevel(1, 2));
            engine::Director::getInstance()->reset();
            engine::Director::getInstance()->runWithScene(DefenderMain::createScene(h_.game()));
            h_.frames(8);
            battle_ = dynamic_cast<DefenderMain*>(Util::gameLayer());
            hud_ = dynamic_cast<GameHUD*>(Util::hudLayer());
        }
        battle_->gameOver(c.won);
        // The dialog opens with an animation, so the tap or the Back key comes only after it has
        // had time to finish.
        h_.frames(16);
        if (c.button)
            ASSERT_TRUE(h_.tapNode(c.button));
        else
            h_.pressBack();
        // Gives the director time to swap the scenes before the running one is looked at.
        h_.frames(2);
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(running->getChildren().empty());
        engine::Node* layer = running->getChildren().front();
        if (c.to == kArmoury) {
            auto* market = dynamic_cast<Market*>(layer);
            ASSERT_NE(market, nullptr) << layer->getTypeName();
            EXPECT_EQ(market->getParentScene(), GAME_SCENE);
        } else if (c.to == kLanding) {
            EXPECT_NE(dynamic_cast<LandingPage*>(layer), nullptr) << layer->getTypeName();
        } else {
            auto* again = dynamic_cast<GameHUD*>(Util::hudLayer());
            ASSERT_NE(again, nullptr);
            EXPECT_NE(again, hud_) << "a new battle";
            // A retry must keep the chosen level: a replay of 1-2 comes back as code 12 and not as
            // the present level's 13.
            EXPECT_EQ(again->getLevelCode(), c.replay ? 12 : 13);
        }
        if (c.to != kBattle) {
            EXPECT_EQ(Util::hudLayer(), nullptr) << "the battle scene has been replaced";
        }
        EXPECT_EQ(engine::Director::getInstance()->getSceneCount(), 1u) << "replaced, not pushed";
    }
}

// The victory sums the battle up: its kills, the wall left, every coin and gold piece it earned (the
// kills' coins with the payout) and its stars, lit as many as it earned.
TEST_F(EndDialogs, TheVictorySumsUpTheBattleWithItsStars) {
    // The order of the cases matters for `best`. The stars rise from 1 to 2 to 3, each a new best,
    // and the last case earns 2 again, which no longer beats the 3 before it.
    struct Case {
        float wall;  // of 100
        int killCoins;
        int stars;
        bool best;
    } cases[] = {{30, 0, 1, true}, {62.4f, 48, 2, true}, {100, 6, 3, true}, {50, 0, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        engine::Director::getInstance()->reset();
        start({1, 2});
        // Coins given after the start count as earned by this battle. With a wall of 62.4 the
        // payout is 300 + 31 = 331, and 48 kill coins make the dialog show +379. No enemy really
        // dies, so the kill count stays at 0.
        h_.game().store().giveItem(currency::kCoins, c.killCoins);  // what the battle's kills paid
        battle_->getWall()->setLifeMeter(c.wall);
        battle_->gameOver(true);
        // makePresent only marks levels as completed and never takes the mark back, so without
        // this the next start({1, 2}) would not find 1-2 as the present level. The best stars
        // survive it, as the last case expects.
        levelAt(1, 2)->setCompleted(false);
        engine::Node* dialog = hud_->getEndDialog();
        ASSERT_NE(dialog, nullptr);
        const int payout = 12 * 25 + static_cast<int>(c.wall * 0.5f);
        EXPECT_EQ(text(dialog, "kills_score"), "0");
        // The wall shown is rounded to the nearest percent, unlike the bonus, which is truncated:
        // 62.4 + 0.5 is cut to 62.
        EXPECT_EQ(text(dialog, "wall_left"), std::to_string(static_cast<int>(c.wall + 0.5f)) + "%");
        EXPECT_EQ(text(dialog, "coins_earned"), "+" + std::to_string(payout + c.killCoins));
        EXPECT_EQ(text(dialog, "gold_earned"), "+3");
        for (int star = 1; star <= 3; ++star) {
            auto* s = Helper::seekByName<engine::Sprite>(dialog, "star" + std::to_string(star));
            ASSERT_NE(s, nullptr);
            // Compares texture pointers, which works because the cache hands out one texture for a
            // given picture.
            EXPECT_EQ(s->getTexture(), engine::TextureCache::getInstance().addImage(
                                           star <= c.stars ? GameHUD::kStarPicture : GameHUD::kNoStarPicture))
                << star;
        }
        EXPECT_EQ(Helper::seekNodeByName(dialog, "best_stars")->isVisible(), c.best);
    }
}

TEST_F(EndDialogs, TheBridgeAnswersAreRegisteredAtStartAndRemovedWhenTheHudLeaves) {
    start();
    EXPECT_TRUE(bridge().hasCallback("EarnLifeSelector1", "awardPointsForAdView"));
    EXPECT_TRUE(bridge().hasCallback("EarnLifeSelector2", "noAwards"));
    // Replacing the scene takes the HUD off the stage, and with it the two callbacks must go, or a
    // later answer would reach a HUD that no longer exists.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    h_.frames(2);
    EXPECT_FALSE(bridge().hasCallback("EarnLifeSelector1", "awardPointsForAdView"));
    EXPECT_FALSE(bridge().hasCallback("EarnLifeSelector2", "noAwards"));
    bridge().answer("noAwards");
    h_.frames(1);  // an answer after the HUD has gone reaches nobody
    EXPECT_TRUE(h_.log().contains("java bridge: answer noAwards has no listener"));
}

TEST_F(EndDialogs, AnAnswerWithoutAnOpenOfferChangesNothing) {
    start();
    // The result is the number of listeners reached. The HUD does listen, yet it must ignore both
    // answers while no offer is open.
    EXPECT_EQ(bridge().deliverNow("awardPointsForAdView"), 1);
    EXPECT_EQ(bridge().deliverNow("noAwards"), 1);
    // Longer than the one second that a rewarded answer takes to act, so a delayed resume or
    // ending would show up too.
    h_.frames(90);
    EXPECT_FALSE(battle_->isGameOver());
    EXPECT_FALSE(battle_->isPaused());
    EXPECT_EQ(hud_->getEndDialog(), nullptr);
}

TEST_F(EndDialogs, AWatchedAdRebuildsTheWallAndTheBattleGoesOnASecondLater) {
    start();
    battle_->getWall()->setLifeMeter(3);
    hud_->showAdDialog();
    engine::Node* ads = hud_->getChildByName("ads");
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->getLocalZOrder(), 20);
    EXPECT_TRUE(battle_->isPaused());
    h_.frames(16);
    ASSERT_TRUE(h_.tapNode("yes_button"));
    EXPECT_TRUE(h_.log().contains("Show interstitial button pressed"));
    EXPECT_EQ(bridge().count("showInterstitial"), 1);
    EXPECT_TRUE(bridge().messages().back().params.empty());

    // Unlike deliverNow, this answer arrives with a following frame, which is why a frame is run
    // before the dialog is checked.
    bridge().answer("awardPointsForAdView");
    h_.frames(1);
    EXPECT_FALSE(ads->isVisible());
    // Together with the frame above this makes 59, just short of the second, so the battle must
    // still be paused with its wall at 3. Two more frames take it past 60, where the wall is
    // rebuilt to 40 and the battle resumes.
    h_.frames(58);
    EXPECT_TRUE(battle_->isPaused());
    EXPECT_FLOAT_EQ(battle_->getGameWallMeter(), 3);
    h_.frames(2);  // 1 s
    EXPECT_FALSE(battle_->isPaused());
    EXPECT_FLOAT_EQ(battle_->getGameWallMeter(), 40);
    EXPECT_TRUE(h_.log().contains("GameHUD: wall at 40.000000%")) << "of a wall of 100";
    EXPECT_FALSE(hud_->getResumeButton()->isVisible());

    // The offer is closed now: a late "no" from the Java side changes nothing.
    bridge().deliverNow("noAwards");
    EXPECT_FALSE(battle_->isGameOver());
}

TEST_F(EndDialogs, DecliningTheOfferOrNoAdLosesTheBattle) {
    // Both ways of losing the offer must end alike: the "no" button at once, and a "yes" for which
    // Java then reports that there is no award.
    for (bool fromJava : {false, true}) {
        SCOPED_TRACE(fromJava ? "no ad was watched" : "the player said no");
        engine::Director::getInstance()->reset();
        start();
        hud_->showAdDialog();
        h_.frames(16);
        if (fromJava) {
            ASSERT_TRUE(h_.tapNode("yes_button"));
            bridge().answer("noAwards");
            h_.frames(1);
        } else {
            ASSERT_TRUE(h_.tapNode("no_button"));
        }
        EXPECT_FALSE(hud_->getChildByName("ads")->isVisible());
        EXPECT_TRUE(battle_->isGameOver());
        ASSERT_NE(hud_->getEndDialog(), nullptr);
        EXPECT_EQ(hud_->getEndDialog()->getName(), "Breach");
        // A second answer, or the "no" after a "yes", does not end the battle twice.
        const int endings = h_.log().count("GameOver is being called");
        bridge().deliverNow("noAwards");
        // Calls the button's handler directly, since the hidden dialog can no longer be tapped.
        hud_->adsCallbackNo(nullptr, GameHUD::TouchEventType::ENDED);
        EXPECT_EQ(h_.log().count("GameOver is being called"), endings);
    }
}
