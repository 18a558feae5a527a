/*
 * Drives the landing page through its real scenes: level marks and stars, picking a won level
 * again, congratulations for a beaten kingdom, and the restart of a finished campaign. A test
 * first sets progress, purse and stars, then calls start(), because the page is judged by what it
 * shows once built. Progress and shown flags live in the game and outlast director()->reset(),
 * which is how one test can arrive at the page more than once. Texts and sprites are found by node
 * name, and unlocked achievements are read from the recorded calls in gpgs_.
 */
#include "MenuFixture.h"
#include "battle/DefenderMain.h"
#include "common/Util.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/node/Sprite.h"
#include "engine/render/TextureCache.h"
#include "progression/LevelManager.h"
#include "progression/LevelStars.h"
#include "scenes/LandingPage.h"
#include "scenes/Market.h"
#include "scenes/WorldSelect.h"
#include "support/Files.h"

using namespace engine;

namespace {

class Landing : public MenuTest {
protected:
    LandingPage* page() { return top<LandingPage>(); }
    static Node* levelNode(int n) {
        return ui::Helper::seekNodeByName(running(), "battle" + std::to_string(n));
    }
    // Null when the page has no congratulations layer or the layer has no such node. The landing
    // page itself must be on top, as it is used without a check.
    static Node* congrats(const char* name) {
        Node* layer = top<LandingPage>()->getCongratulations();
        return layer ? ui::Helper::seekNodeByName(layer, name) : nullptr;
    }
    // A missing node, or one that is not a text, yields "<missing>", so the comparison fails with
    // a readable message instead of a null access.
    static std::string congratsText(const char* name) {
        auto* t = dynamic_cast<ui::Text*>(congrats(name));
        return t ? t->getString() : "<missing>";
    }
    // Keeps the order of the calls, so comparing with a list also checks the order of the unlocks.
    // Clear gpgs_ first to see one arrival alone.
    std::vector<std::string> unlocked() const {
        std::vector<std::string> ids;
        for (const auto& c : gpgs_)
            if (c.operation == "UnlockAchievement") ids.push_back(c.id);
        return ids;
    }
};

// Finished levels carry their mark, later ones are darkened, the present one keeps its look.
TEST_F(Landing, LevelMarksAtOneOneAndThreeSeven) {
    // Completed levels run on across kingdoms of ten: 26 is all of worlds 1 and 2 plus 3-1 to 3-6,
    // so 3-7 is present.
    struct Case {
        int completed, present;
    } cases[] = {{0, 1}, {26, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.present));
        director()->reset();
        completeLevels(c.completed);
        start("landing");
        for (int n = 1; n <= 10; ++n) {
            SCOPED_TRACE(n);
            Node* node = levelNode(n);
            ASSERT_NE(node, nullptr);
            Node* good = ui::Helper::seekNodeByName(node, "good");
            ASSERT_NE(good, nullptr);
            // With 7 present, levels 1 to 6 show the mark at full opacity, 7 has neither mark nor
            // shade, and 8 to 10 are darkened to 50.
            EXPECT_EQ(good->getOpacity(), n < c.present ? 255 : 0);
            const std::uint8_t shade = n > c.present ? 50 : 255;
            EXPECT_EQ(node->getColor().r, shade);
            EXPECT_EQ(node->getColor().g, shade);
        }
        EXPECT_EQ(page()->getCongratulations(), nullptr);
    }
}

// The page has the forest music, both purses and a way home (beside the upgrade levels).
TEST_F(Landing, BuildsWithTheForestMusicThePursesAndAWayHome) {
    // One upgrade takes the arrow from 10 to 20, while the untouched wall stays at its starting
    // 10. The labels below show these indices with a plus sign.
    h_.game().upgrades().upgrade("arrow");
    h_.game().store().giveItem(currency::kCoins, 1234);
    h_.game().store().giveItem(currency::kGold, 7);
    start("landing");
    EXPECT_TRUE(page()->getHomeButton()->isVisible());
    EXPECT_TRUE(page()->getHomeButton()->isEnabled());
    EXPECT_EQ(textOf("purse_coins"), "1234");
    EXPECT_EQ(textOf("purse_gold"), "7");
    auto plays = h_.audio().callsOf("playBackgroundMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].name, "sound/deep_forest.aac");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(textOf("arrow_upgrade_label"), "+20");
    EXPECT_EQ(textOf("wall_upgrade_label"), "+10");
}

// Worlds 2 to 4: the kingdom just beaten, its power-up and achievement, once only.
// A won level shows its best stars (one for a level won before stars were kept); one ahead shows
// none and cannot be picked.
TEST_F(Landing, WonLevelsShowTheirBestStars) {
    completeLevels(26);  // 3-7 is present
    // Works on the game's own settings, so what is recorded here before start() is what the page
    // finds.
    LevelStars stars(h_.game().settings());
    stars.record(3, 1, 3);
    stars.record(3, 2, 2);
    stars.record(3, 2, 1);  // a lesser victory later keeps the best
    start("landing");
    // Counts the lit stars of a level, or gives -1 if a star node is missing. That keeps "no stars
    // at all" apart from 0, which would mean stars that are all unlit. A star counts as lit when
    // it holds the very texture the cache returns for the star picture.
    auto lit = [](int level) {
        int n = 0;
        for (int i = 1; i <= 3; ++i) {
            auto* star = dynamic_cast<Sprite*>(
                ui::Helper::seekNodeByName(levelNode(level), "star" + std::to_string(i)));
            if (!star) return -1;
            n += star->getTexture() == TextureCache::getInstance().addImage(LandingPage::kStarPicture);
        }
        return n;
    };
    EXPECT_EQ(lit(1), 3);
    EXPECT_EQ(lit(2), 2);
    EXPECT_EQ(lit(3), 1) << "won before stars were kept";
    EXPECT_EQ(lit(7), -1) << "the present level has none yet";
    EXPECT_EQ(lit(9), -1);
    // A refused pick must also leave the old one alone, so the page still has 7 picked.
    EXPECT_FALSE(page()->pickLevel(9));
    EXPECT_EQ(page()->getPickedLevel(), 7);
    EXPECT_FALSE(dynamic_cast<ui::Button*>(levelNode(9))->isEnabled());
}

// A won level touched is fought again: the play button says so and the battle is that level's,
// paying as it does; the present level touched again goes back to it. A new page forgets the pick.
TEST_F(Landing, AWonLevelTouchedIsPlayedAgain) {
    completeLevels(13);  // 2-4 is present
    start("landing");
    auto* play = ui::Helper::seekByName<ui::Button>(running(), "play_button");
    EXPECT_EQ(play->getTitleText(), "PLAY");
    // 2-2 is already won, so touching it stores a choice in the level manager as well as on the
    // page; the battle finds its level through that choice.
    tapAt(levelNode(2));
    EXPECT_EQ(page()->getPickedLevel(), 2);
    EXPECT_EQ(play->getTitleText(), "REPLAY 2-2");
    EXPECT_TRUE(h_.game().levels().hasChosenLevel());
    // 2-4 is the present level. Picking it drops the choice rather than storing 2-4, so play goes
    // back to following the campaign.
    tapAt(levelNode(4));
    EXPECT_EQ(play->getTitleText(), "PLAY");
    EXPECT_FALSE(h_.game().levels().hasChosenLevel());
    tapAt(levelNode(1));
    ASSERT_TRUE(tap("play_button"));
    h_.frames(8);
    auto* battle = dynamic_cast<DefenderMain*>(Util::gameLayer());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->getLevelData()->getLevelDifficulty(), 40) << "2-1's weight";
    // Read just before the win so that the difference is its pay alone: 21 * 25 + 50 = 575.
    const int coins = h_.game().store().getItem(currency::kCoins);
    battle->gameOver(true);
    EXPECT_EQ(h_.game().store().getItem(currency::kCoins) - coins, 21 * 25 + 50) << "as a won 2-1 pays";
    // 2-1 was among the three levels won at the start, so winning it again leaves the count at 3
    // and 2-4 present.
    EXPECT_EQ(h_.game().levels().levelsWon(2), 3) << "nothing else won";

    director()->reset();
    start("landing");
    // The choice is held by the level manager, which outlives the page, so it has to be gone once
    // a new page is up. Otherwise play would start the old replay under a page that shows 2-4.
    EXPECT_FALSE(h_.game().levels().hasChosenLevel());
    EXPECT_EQ(page()->getPickedLevel(), 4);
}

// From the map, a beaten kingdom's page: all its levels won, the first one short of three stars
// picked, and its Back goes back to the map.
TEST_F(Landing, ABeatenKingdomsPageOpensFromTheMap) {
    completeLevels(20);
    h_.game().store().setDecision(StoreEngine::kNotNewUser, true);
    LevelStars stars(h_.game().settings());
    // Levels 1 to 3 have three stars and 4 to 10 have two, so level 4 is the first one short and
    // the one the page must pick.
    for (int level = 1; level <= 10; ++level) stars.record(1, level, level < 4 ? 3 : 2);
    start("menu");
    director()->pushScene(WorldSelect::createScene(h_.game()));
    h_.frames(2);
    EXPECT_FALSE(h_.findVisibleNode("kingdom3_replay")) << "the present kingdom is reached by its shield";
    ASSERT_TRUE(tap("kingdom1_replay"));
    h_.seconds(1.0f);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getShownWorld(), 1);
    EXPECT_EQ(page()->getPickedLevel(), 4);
    EXPECT_EQ(textOf("kingdom_label"), "NRI");
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(ui::Helper::seekNodeByName(levelNode(n), "good")->getOpacity(), 255) << n;
    // No level was touched: opening the page has already stored its pick as the choice, so play
    // would fight 1-4.
    EXPECT_EQ(h_.game().levels().getChosenWorldID(), 1);
    EXPECT_EQ(h_.game().levels().getChosenLevelID(), 4);
    back();
    h_.frames(2);
    EXPECT_NE(top<WorldSelect>(), nullptr);
}

TEST_F(Landing, CongratulationsByWorldAndOnlyOnce) {
    const auto& config = h_.game().config();
    struct Case {
        int world;
        const char *defeated, *powerUp, *icon;
        std::vector<std::string> achievements;
    } cases[] = {
        {2,
         "Nri has been defeated",
         "send enemies running",
         "idolicon.png",
         {config.nriDefeatedAchievementId()}},
        {3,
         "Benin has been defeated",
         "destruction from above",
         "fireballicon.png",
         {config.beninDefeatedAchievementId(), config.beninExtraAchievementId()}},
        {4,
         "Sokoto has been defeated",
         "strike from the gods",
         "lightningicon.png",
         {config.sokotoDefeatedAchievementId()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("world " + std::to_string(c.world));
        director()->reset();
        gpgs_.clear();
        // World 2 needs 10 levels won, world 3 needs 20 and world 4 needs 30, which makes the
        // first level of that world the present one.
        completeLevels((c.world - 1) * 10);
        const std::string key = StoreEngine::worldCompletedShown(c.world);
        // The game is kept from case to case, but each world has its own flag, so this one is
        // still unset until its page opens.
        EXPECT_FALSE(h_.game().store().getDecision(key));
        start("landing");
        ASSERT_NE(page()->getCongratulations(), nullptr);
        EXPECT_EQ(congratsText("defeated_label"), c.defeated);
        EXPECT_EQ(congratsText("powerup_description_label"), c.powerUp);
        for (const char* shown :
             {"defeated_label", "powerup_description_label", "powerup_sprite", "unlocked_label"})
            EXPECT_TRUE(congrats(shown)->isVisible()) << shown;
        EXPECT_FALSE(congrats("game_completed_label")->isVisible());
        auto* icon = dynamic_cast<Sprite*>(congrats("powerup_sprite"));
        ASSERT_NE(icon, nullptr);
        // The cache gives back the texture it already holds for a picture, so comparing pointers
        // is enough to tell which icon is shown.
        EXPECT_EQ(icon->getTexture(), TextureCache::getInstance().addImage(c.icon));
        EXPECT_EQ(unlocked(), c.achievements);
        EXPECT_TRUE(h_.game().store().getDecision(key));
        EXPECT_EQ(page()->getCongratulations()->getLocalZOrder(), LandingPage::kCongratulationsZ);

        // The second arrival at the same level (say, after losing its battle) shows nothing.
        director()->reset();
        gpgs_.clear();
        start("landing");
        EXPECT_EQ(page()->getCongratulations(), nullptr);
        EXPECT_TRUE(unlocked().empty());
    }
}

TEST_F(Landing, BackPutsTheCongratulationsAwayBeforeItLeavesThePage) {
    completeLevels(10);
    start("landing");
    ASSERT_NE(page()->getCongratulations(), nullptr);
    ASSERT_TRUE(page()->getCongratulations()->isVisible());
    // The first Back only hides the layer. It stays attached to the page, so getCongratulations()
    // is still not null on the next line.
    back();
    EXPECT_FALSE(page()->getCongratulations()->isVisible());
    EXPECT_FALSE(director()->hasEnded());
    back();
    EXPECT_TRUE(director()->hasEnded()) << "then Back leaves the page, here the only scene";
}

TEST_F(Landing, NoCongratulationsInWorldOneOrPastLevelOne) {
    // 0 puts the page at 1-1, with no kingdom beaten yet, and 11 puts it at 2-2. The page never
    // opened at 2-1 here, so world 2's flag was not set by it: being past level one is what keeps
    // the layer away.
    for (int completed : {0, 11}) {
        SCOPED_TRACE(completed);
        director()->reset();
        completeLevels(completed);
        start("landing");
        EXPECT_EQ(page()->getCongratulations(), nullptr);
        EXPECT_TRUE(unlocked().empty());
    }
}

// Every finished campaign starts over, whatever the flag of a first one says.
TEST_F(Landing, TheCampaignStartsOverEveryTimeItIsFinished) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("campaign " + std::to_string(round));
        director()->reset();
        gpgs_.clear();
        // Needed in both rounds, because the page of the first one has already cleared all forty
        // levels.
        completeLevels(40);
        if (round == 2) {
            EXPECT_TRUE(h_.game().store().getDecision("world_5_completed_shown"));
        }
        start("landing");
        ASSERT_NE(page()->getCongratulations(), nullptr);
        EXPECT_EQ(congratsText("game_completed_label"), LandingPage::kCampaignCompleted);
        EXPECT_TRUE(congrats("game_completed_label")->isVisible());
        // The end of the campaign uses the same layer as a beaten kingdom, so the labels and icon
        // of a conquest have to be hidden for it.
        for (const char* hidden :
             {"defeated_label", "powerup_description_label", "powerup_sprite", "unlocked_label"})
            EXPECT_FALSE(congrats(hidden)->isVisible()) << hidden;
        EXPECT_TRUE(unlocked().empty());
        // Whatever reads the present level from here on finds 1-1.
        EXPECT_EQ(h_.game().levels().getPresentWorldID(), 1);
        EXPECT_EQ(h_.game().levels().getPresentLevelID(), 1);
    }
}

// The campaign starts over even when the congratulations layer cannot be loaded, and going back
// from the page shows the fresh campaign: Nri open on the map and its story as chapter 1.
TEST_F(Landing, TheCampaignStartsOverWithoutItsLayerAndTheScenesBelowShowIt) {
    engine::test::ScratchDir broken;
    engine::test::writeFile(broken / "layouts/WorldCompletedLayer.json", "{ not a layout");
    const std::vector<std::string> saved = FileUtils::getInstance().getSearchPaths();
    // The second argument puts the folder in front of the others, so the broken layout is found
    // before the real one.
    FileUtils::getInstance().addSearchPath(broken.path().string(), true);

    completeLevels(40);
    start("menu");
    director()->pushScene(WorldSelect::createScene(h_.game()));
    h_.frames(2);
    ASSERT_TRUE(tap("playbtn"));
    h_.seconds(0.6f);
    // With all forty levels won the present world is 5, and the story follows it. After the
    // restart the same way in must read "Chapter 1".
    EXPECT_EQ(textOf("StoryTitle"), "Chapter 5");
    ASSERT_TRUE(tap("Playbtn"));
    h_.seconds(0.6f);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getCongratulations(), nullptr);
    EXPECT_TRUE(h_.log().contains("couldnt load csb"));
    // Indices count from 0, so this is 4-10, the last level of the campaign. It is open again
    // although no layer could announce it.
    EXPECT_FALSE(h_.game().levelService().getMainWorld()->innerWorldAt(3)->innerWorldAt(9)->isCompleted());

    // The map below was built while the campaign was still finished, so it has to bring its
    // buttons up to date when it is shown again.
    back();
    auto* map = top<WorldSelect>();
    ASSERT_NE(map, nullptr);
    for (int k = 0; k < 4; ++k) {
        auto* kingdom = ui::Helper::seekByName<ui::Button>(map, WorldSelect::kWorldButtons[k]);
        ASSERT_NE(kingdom, nullptr);
        EXPECT_EQ(kingdom->isEnabled(), k == 0) << WorldSelect::kWorldButtons[k];
        EXPECT_EQ(kingdom->getColor().r, k == 0 ? 255 : 128) << WorldSelect::kWorldButtons[k];
    }
    ASSERT_TRUE(tap("playbtn"));
    h_.seconds(0.6f);
    EXPECT_EQ(textOf("StoryTitle"), "Chapter 1");
    // FileUtils is a single shared instance, so the old paths go back for the tests that run after
    // this one.
    FileUtils::getInstance().setSearchPaths(saved);
}

TEST_F(Landing, TheCongratulationsPlayTheirTimelineAtHalfSpeed) {
    completeLevels(10);
    start("landing");
    Node* bg = congrats("world_completed_bg");
    ASSERT_NE(bg, nullptr);
    h_.frames(10);  // 5 timeline frames at half speed: still growing
    EXPECT_LT(bg->getScale(), 0.9f);
    h_.seconds(2.5f);
    EXPECT_FLOAT_EQ(bg->getScale(), 1.0f);
    // It takes no touches: play still answers through it.
    ASSERT_TRUE(tap("play_button"));
    h_.frames(2);
    EXPECT_EQ(running()->getTag(), 5);  // the battle scene
}

TEST_F(Landing, UpgradeOpensTheArmouryOverThePageAndItsBackReturnsToIt) {
    h_.game().store().giveItem(currency::kCoins, 4000);
    start("menu");
    director()->pushScene(LandingPage::createScene(h_.game()));
    h_.frames(2);
    // Kept to show that Back returns to this same page. Since it is not built again, its labels
    // must be refreshed when it comes back into view.
    LandingPage* before = page();
    ASSERT_TRUE(tap("upgrade_button"));
    auto* market = top<Market>();
    ASSERT_NE(market, nullptr);  // pushed without a transition
    EXPECT_EQ(market->getParentScene(), LANDING_SCENE);
    tapAt(buttonIn("arrowbg"));
    h_.seconds(0.3f);
    ASSERT_TRUE(tap("backbtn"));
    h_.frames(1);
    EXPECT_EQ(page(), before);
    // Back on the page, the purchase shows.
    EXPECT_EQ(h_.game().upgrades().getUpgradeIndex("arrow"), 20);
    EXPECT_EQ(textOf("arrow_upgrade_label"), "+20");
    EXPECT_EQ(textOf("wall_upgrade_label"), "+10");
}

TEST_F(Landing, PlayReplacesThePageWithTheBattle) {
    start("menu");
    director()->pushScene(LandingPage::createScene(h_.game()));
    h_.frames(2);
    ASSERT_TRUE(tap("play_button"));
    h_.frames(2);
    EXPECT_EQ(running()->getTag(), 5);
    // The menu and the battle. Pushing the battle instead of replacing the page would leave three
    // scenes.
    EXPECT_EQ(depth(), 2u);
}

}  // namespace
