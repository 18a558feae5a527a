/*
 * Lets the game play its battles unattended and checks what comes of it: the victory, the moments
 * the tutorial shows, the coins and gold paid, and that the play goes through touches. Tests that
 * need self-play switch it on, then start a battle and step it frame by frame, reading the battle,
 * the HUD and the balances directly. The last test runs the game as a process of its own under a
 * script and finds the same facts in its printed dumps. Both payout checks work out the kill
 * income from logged weights.
 */
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "economy/Currency.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "hud/HudFixture.h"
#include "scenes/LandingPage.h"
#include "selfplay/HudAutoPlayer.h"
#include "support/GameProcess.h"

namespace {
// What the arrow kills paid, from the battle's "LevelWeight: %f, EnemyWeight: %f" lines.
int arrowKillCoins(const std::vector<std::string>& lines) {
    // Only the enemy weight is captured. The whole line has to match, so a line with anything
    // before or after the two weights adds nothing.
    static const std::regex kKill(R"(LevelWeight: -?[0-9.]+, EnemyWeight: ([0-9.]+))");
    int coins = 0;
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, kKill)) {
            const float w = std::stof(m[1]);
            // The doubled weight is cut to whole coins for each kill, not once at the end: two
            // kills of weight 2.75 give 5 + 5 = 10, where cutting the sum would give 11.
            coins += static_cast<int>(w + w);
        }
    return coins;
}
}  // namespace

class BattleAutoplay : public HudTest {
protected:
    // Plays the first battle of a new player by itself; the frame on which each tutorial panel
    // came up is noted.
    void playFirstBattle() {
        // Self-play is set up before the battle starts, as in the other tests here.
        h_.playItself();
        start({.newPlayer = true, .waves = true});
        // The count starts at 8, so a panel noted at 421 was seen after 413 single steps of this
        // loop. The upper bound ends a battle that never reaches its dialog, so callers must check
        // that there is one.
        for (int frame = 8; frame < 20000 && !hud_->getEndDialog(); ++frame) {
            const bool shown = hud_->getTutorialLayer() && hud_->getTutorialLayer()->isVisible();
            // Only the change from hidden to shown is noted: a panel that stays up for 100 frames
            // gives one entry.
            if (shown && !panelUp_) panelFrames_.push_back(frame);
            panelUp_ = shown;
            h_.frames(1);
        }
    }
    std::vector<int> panelFrames_;
    bool panelUp_ = false;
};

TEST_F(BattleAutoplay, TheFirstBattlePlaysItselfThroughTheTutorialToVictoryAndStaysOnTheDialog) {
    playFirstBattle();
    ASSERT_NE(hud_->getEndDialog(), nullptr);
    EXPECT_EQ(hud_->getEndDialog()->getName(), "Victory");
    ASSERT_EQ(panelFrames_.size(), 2u);
    // 7 s at 60 frames a second is 420 frames.
    EXPECT_EQ(panelFrames_[0], 421) << "7 s in";
    EXPECT_EQ(hud_->getTutorialStep(), 0);
    EXPECT_FALSE(hud_->getTutorialLayer()->isVisible());
    EXPECT_TRUE(h_.log().containsSubstring("Number of enemies in range")) << "the ice was used";

    // Half the wall's remaining meter is paid, without the fraction: 75 left gives 37.
    const int bonus = static_cast<int>(battle_->getGameWallMeter() / 2);
    // No opening balance is added, so the sum holds only for a player who starts without coins.
    EXPECT_EQ(balance(currency::kCoins), 275 + bonus + arrowKillCoins(h_.log().lines()));
    EXPECT_EQ(balance(currency::kGold), 3);
    auto* levelScore = engine::ui::Helper::seekByName<engine::ui::Text>(hud_->getEndDialog(), "level_score");
    ASSERT_NE(levelScore, nullptr);
    // The label shows the level's own reward; the wall bonus and the kills are in the balance but
    // not in this figure.
    EXPECT_EQ(levelScore->getString(), "+275");

    h_.frames(600);
    EXPECT_EQ(Util::hudLayer(), hud_) << "without a campaign the dialog stays";
}

TEST_F(BattleAutoplay, InACampaignItPressesTheButtonThatLeadsOn) {
    h_.playItself({.campaign = true});
    start();
    battle_->gameOver(false);
    // Stops one frame short of the dialog's time to show that the button is not pressed early; the
    // two frames that follow cross the limit.
    h_.frames(HudAutoPlayer::kDialogFrames - 1);
    EXPECT_EQ(Util::hudLayer(), hud_);
    h_.frames(2);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(dynamic_cast<LandingPage*>(running->getChildren().front()), nullptr);
}

// It plays by touches alone: while something takes every touch before the game does, the
// battle it plays fires nothing and uses no power-up; once that is gone it plays.
TEST_F(BattleAutoplay, ItPlaysOnlyByTouches) {
    h_.playItself();
    start({.level = 3, .waves = true});
    auto* thief = engine::EventListenerTouchOneByOne::create();
    thief->setSwallowTouches(true);
    int stolen = 0;
    // The count is raised before it is compared, so the answer is true for each touch. With
    // swallowing on, that claims the touch and keeps it from listeners further down.
    thief->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++stolen > 0; };
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(thief, -1);
    h_.seconds(20);
    // Shows that the player was tapping all along; without this, the two zeros below would also
    // hold for a player that does nothing.
    EXPECT_GT(stolen, 10);
    EXPECT_EQ(battle_->getShotsFired(), 0);
    EXPECT_EQ(hud_->getPowerUpsUsed(), 0);
    dispatcher->removeEventListener(thief);
    h_.seconds(10);
    EXPECT_GT(battle_->getShotsFired(), 0);
}

TEST_F(BattleAutoplay, TheDensestGroupIsTheEnemyWithTheMostEnemiesInReach) {
    start({2, 1});
    using engine::Vec2;
    bringIn(0, {1500, 300});
    Enemy* middle = bringIn(1, {1200, 600});
    // Within 200 of the middle enemy are this one, about 112 away, and the next, about 108 away,
    // which with itself makes 3. Those two are about 219 apart, so each of them reaches only the
    // middle one and counts 2.
    bringIn(2, {1300, 650});
    bringIn(3, {1100, 560});
    bringIn(4, {1700, 900});  // the reach of others, but off on its own
    HudAutoPlayer::Group g = HudAutoPlayer::densestGroup(200);
    EXPECT_EQ(g.centre, middle);
    EXPECT_EQ(g.size, 3);
    // With no reach an enemy still counts itself.
    EXPECT_EQ(HudAutoPlayer::densestGroup(0).size, 1);
}

TEST(AutoplayCommandLine, AFreshFirstBattleIsWonAndTheDumpShowsThePayout) {
    kobar::test::GameProcess game;
    {
        // The inner block closes the stream, so the script is fully written before the game is
        // started on it.
        std::ofstream script(game.path("script.txt"));
        script << "at 1 dump\nat 440 dump\n";
        for (int f = 600; f <= 12000; f += 600) script << "at " << f << " dump\n";
        script << "at 12001 quit\n";
    }
    const engine::test::CommandResult run =
        game.run("--headless --start battle --autoplay --script " + game.path("script.txt"));
    const std::string& out = run.output;
    ASSERT_EQ(run.status, 0) << out;

    std::vector<std::string> lines;
    std::string line;
    for (std::istringstream in(out); std::getline(in, line);) lines.push_back(line);
    static const std::regex kCoins(R"re("coins":(-?[0-9]+),"gold":(-?[0-9]+))re");
    std::vector<std::pair<int, int>> balances;
    bool victory = false;
    const std::string panelUp = R"("name":"TutorialLayer","tag":-1,"visible":true)";
    std::string at440, at600;
    for (const std::string& l : lines) {
        std::smatch m;
        // Only dumps begin this way. Other lines are skipped here but stay in the list, as the
        // kill weights are read from them at the end.
        if (l.rfind("{\"frame\"", 0) != 0) continue;
        if (std::regex_search(l, m, kCoins)) balances.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
        if (l.find(R"("name":"Victory")") != std::string::npos) victory = true;
        // The comma after the number matters: without it the prefix for 600 would also fit the
        // dump at 6000, which would then replace the earlier one.
        if (l.rfind("{\"frame\":440,", 0) == 0) at440 = l;
        if (l.rfind("{\"frame\":600,", 0) == 0) at600 = l;
    }
    // With a single dump the first and last balances would be the same one, and nothing would be
    // shown to have been earned.
    ASSERT_GE(balances.size(), 2u);
    EXPECT_TRUE(victory) << out;
    EXPECT_EQ(balances.front(), (std::pair<int, int>{0, 0}));
    EXPECT_NE(at440.find(panelUp), std::string::npos) << "the tutorial is up 7 s in";
    EXPECT_EQ(at600.find(panelUp), std::string::npos) << "and has been dismissed";
    // The wall bonus is what the victory dialog shows.
    static const std::regex kWallScore(R"re("name":"wall_score"[^}]*"text":"\+([0-9]+)")re");
    std::smatch m;
    // The pattern cannot run past a closing brace, which keeps it from pairing this name with the
    // text of a later object.
    ASSERT_TRUE(std::regex_search(out, m, kWallScore));
    const int bonus = std::stoi(m[1]);
    EXPECT_EQ(balances.back().first, 275 + bonus + arrowKillCoins(lines));
    EXPECT_EQ(balances.back().second, 3);
    EXPECT_NE(out.find(R"("name":"level_score","tag":-1,"visible":true,)"), std::string::npos);
    EXPECT_TRUE(std::regex_search(out, std::regex(R"re("name":"level_score"[^}]*"text":"\+275")re")));
}
