#include "MenuFixture.h"
#include "economy/StoreEngine.h"
#include "engine/scene/TransitionScene.h"
#include "progression/LevelManager.h"
#include "progression/LevelStars.h"
#include "scenes/IntroPopup.h"
#include "scenes/LandingPage.h"
#include "scenes/LevelInfo.h"
#include "scenes/MenuScene.h"
#include "scenes/WorldSelect.h"

using namespace engine;

namespace {

class Worlds : public MenuTest {
protected:
    // The menu with the world selection pushed over it (no transition: it arrives at once).
    void openWorldSelect() {
        start("menu");
        director()->pushScene(WorldSelect::createScene(h_.game()));
        h_.frames(2);
        ASSERT_NE(top<WorldSelect>(), nullptr);
    }
    static ui::Button* button(const char* name) {
        return ui::Helper::seekByName<ui::Button>(running(), name);
    }
    void notNew() { h_.game().store().setDecision(StoreEngine::kNotNewUser, true); }
};

// Only the present kingdom's button answers; the others are grey. World 5 (all done) greys all four.
TEST_F(Worlds, KingdomButtonsByPresentWorld) {
    for (int world = 1; world <= 5; ++world) {
        SCOPED_TRACE("present world " + std::to_string(world));
        director()->reset();
        completeLevels((world - 1) * 10);
        notNew();
        openWorldSelect();
        EXPECT_EQ(h_.game().levels().getPresentWorldID(), world);
        for (int k = 1; k <= 4; ++k) {
            ui::Button* b = button(WorldSelect::kWorldButtons[k - 1]);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->isEnabled(), k == world) << k;
            const Color3B want = k == world ? Color3B::white() : Color3B(128, 128, 128);
            EXPECT_EQ(b->getColor().r, want.r) << k;
            // Only a kingdom not reached yet carries the padlock; beaten ones are just grey.
            Node* lock = b->getChildByName("lock");
            EXPECT_EQ(lock != nullptr && lock->isVisible(), k > world) << k;
        }
        EXPECT_TRUE(button("playbtn")->isEnabled());
    }
}

// Under each kingdom, how many of its levels are won and their stars (a level won before stars
// were kept counts one); a beaten kingdom has its replay button.
TEST_F(Worlds, EachKingdomShowsItsLevelsWonAndStars) {
    completeLevels(14);  // Nri beaten, 2-5 present
    notNew();
    LevelStars stars(h_.game().settings());
    for (int level = 1; level <= 10; ++level) stars.record(1, level, 2);
    stars.record(2, 1, 3);
    openWorldSelect();
    struct Row {
        const char *won, *stars;
        bool replay;
    } rows[] = {{"10/10", "20", true}, {"4/10", "6", false}, {"0/10", "0", false}, {"0/10", "0", false}};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(textOf("kingdom" + std::to_string(k) + "_won"), rows[k - 1].won);
        EXPECT_EQ(textOf("kingdom" + std::to_string(k) + "_stars"), rows[k - 1].stars);
        EXPECT_EQ(button(("kingdom" + std::to_string(k) + "_replay").c_str())->isVisible(),
                  rows[k - 1].replay);
    }
}

TEST_F(Worlds, WithWorldTwoPresentItsButtonAndPlayBothOpenChapterTwo) {
    completeLevels(10);
    notNew();
    for (const char* name : {"level1", "level2btn", "playbtn"}) {
        SCOPED_TRACE(name);
        director()->reset();
        openWorldSelect();
        tapAt(button(name));
        h_.seconds(0.6f);
        if (std::string(name) == "level1") {
            EXPECT_EQ(depth(), 2u);  // grey and deaf, although its levels are done
            continue;
        }
        ASSERT_NE(top<LevelInfo>(), nullptr);
        EXPECT_EQ(textOf("StoryTitle"), "Chapter 2");
        EXPECT_EQ(textOf("StoryLine"), h_.game().levels().getWorldStory(2));
        EXPECT_TRUE(h_.log().contains("World ID:: 2"));
        EXPECT_TRUE(h_.log().contains("STORY:: " + h_.game().levels().getWorldStory(2)));
    }
}

TEST_F(Worlds, TheLevelStoryPlacesItsTextAndPlaysItsTimeline) {
    notNew();
    openWorldSelect();
    ASSERT_TRUE(tap("playbtn"));
    EXPECT_NE(dynamic_cast<TransitionPageTurn*>(running()), nullptr);
    h_.seconds(0.6f);
    ASSERT_NE(top<LevelInfo>(), nullptr);
    Node* line = ui::Helper::seekNodeByName(running(), "StoryLine");
    EXPECT_FLOAT_EQ(line->getPositionX(), LevelInfo::kStoryLineX);
    EXPECT_FLOAT_EQ(line->getPositionY(), LevelInfo::kStoryLineY);
    EXPECT_EQ(textOf("StoryTitle"), "Chapter 1");
    h_.seconds(1.0f);
    EXPECT_EQ(line->getOpacity(), 255);  // the timeline has faded it in
}

TEST_F(Worlds, AfterTheCampaignTheStoryIsChapterFive) {
    completeLevels(40);
    notNew();
    openWorldSelect();
    ASSERT_TRUE(tap("playbtn"));
    h_.seconds(0.6f);
    EXPECT_EQ(textOf("StoryTitle"), "Chapter 5");
    EXPECT_EQ(textOf("StoryLine"), "FIGHT TO THE LAST MAN");
}

// A new player gets the intro a second after every arrival, Back included.
TEST_F(Worlds, TheIntroComesBackAfterBackWhileThePlayerIsNew) {
    openWorldSelect();
    h_.seconds(0.9f);
    EXPECT_EQ(depth(), 2u);
    h_.seconds(0.2f);
    ASSERT_NE(top<IntroPopup>(), nullptr);
    EXPECT_EQ(textOf("StoryTitle"), "Intro");
    EXPECT_EQ(textOf("StoryLine"), IntroPopup::kIntroStory);
    ASSERT_TRUE(tap("BackBtn"));
    h_.frames(1);
    ASSERT_NE(top<WorldSelect>(), nullptr);
    h_.seconds(0.9f);
    EXPECT_EQ(depth(), 2u);
    h_.seconds(0.2f);
    EXPECT_NE(top<IntroPopup>(), nullptr);
    back();  // the Back key does the same
    h_.seconds(1.1f);
    EXPECT_NE(top<IntroPopup>(), nullptr);
    EXPECT_EQ(depth(), 3u);
}

TEST_F(Worlds, OnceThePlayerIsNoLongerNewTheIntroNeverComes) {
    openWorldSelect();
    h_.seconds(1.1f);
    ASSERT_NE(top<IntroPopup>(), nullptr);
    notNew();
    back();
    h_.seconds(3.0f);
    EXPECT_NE(top<WorldSelect>(), nullptr);
    EXPECT_EQ(depth(), 2u);
}

// Leaving within the second and coming back must not bring two intros.
TEST_F(Worlds, LeavingBeforeTheIntroDoesNotStackTwoIntros) {
    openWorldSelect();
    h_.seconds(0.5f);
    ASSERT_TRUE(tap("playbtn"));
    h_.seconds(0.7f);
    ASSERT_NE(top<LevelInfo>(), nullptr);
    back();
    h_.seconds(3.0f);
    EXPECT_EQ(depth(), 3u);
    EXPECT_NE(top<IntroPopup>(), nullptr);
}

TEST_F(Worlds, HomeWithinTheSecondDropsTheIntro) {
    openWorldSelect();
    h_.seconds(0.5f);
    tapAt(top<WorldSelect>()->getHomeButton());
    h_.seconds(2.0f);
    EXPECT_EQ(depth(), 1u);
    EXPECT_NE(top<MenuScene>(), nullptr);
}

// intro -> story -> landing page; Back from the story reached through the intro returns to it.
TEST_F(Worlds, TheStoryOfTheIntroGoesBackToTheIntroAndOnToTheLandingPage) {
    openWorldSelect();
    h_.seconds(1.1f);
    ASSERT_TRUE(tap("Playbtn"));
    h_.seconds(0.6f);
    ASSERT_NE(top<LevelInfo>(), nullptr);
    EXPECT_EQ(depth(), 4u);
    back();
    EXPECT_NE(top<IntroPopup>(), nullptr);
    ASSERT_TRUE(tap("Playbtn"));
    h_.seconds(0.6f);
    ASSERT_TRUE(tap("Playbtn"));
    EXPECT_NE(dynamic_cast<TransitionPageTurn*>(running()), nullptr);
    h_.seconds(0.6f);
    ASSERT_NE(top<LandingPage>(), nullptr);
    // The story replaced itself: below the landing page are the intro and the world selection.
    EXPECT_EQ(depth(), 4u);
    EXPECT_NE(at<IntroPopup>(2), nullptr);
    EXPECT_NE(at<WorldSelect>(1), nullptr);
}

TEST_F(Worlds, TheWorldSelectionsBackButtonReturnsToTheMenu) {
    notNew();
    openWorldSelect();
    ASSERT_TRUE(tap("backbtn"));
    h_.frames(1);
    EXPECT_EQ(depth(), 1u);
}

}  // namespace
