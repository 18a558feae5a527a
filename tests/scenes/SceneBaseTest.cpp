#include "MenuFixture.h"
#include "engine/action/Actions.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/node/Sprite.h"
#include "engine/scene/TransitionScene.h"
#include "engine/text/Label.h"
#include "scenes/DrelkoScene.h"
#include "scenes/IntroPopup.h"
#include "scenes/LandingPage.h"
#include "scenes/LevelInfo.h"
#include "scenes/Market.h"
#include "scenes/MenuScene.h"
#include "scenes/PosterScene.h"
#include "scenes/WorldSelect.h"

using namespace engine;

namespace {

using Maker = Scene* (*)(Game&);
struct Pushed {
    const char* name;
    Maker make;
    bool hasHome;
};
const Pushed kPushed[] = {
    {"world selection", [](Game& g) { return WorldSelect::createScene(g); }, true},
    {"level story", [](Game& g) { return LevelInfo::createScene(g); }, true},
    {"intro story", [](Game& g) { return IntroPopup::createScene(g); }, true},
    {"landing page", [](Game& g) { return LandingPage::createScene(g); }, true},
    {"armoury", [](Game& g) { return Market::createScene(g, MENU_SCENE); }, true},
};

class SceneBase : public MenuTest {
protected:
    // The main menu at the root with `scene` pushed over it and running.
    void overTheMenu(Maker make) {
        start("menu");
        director()->pushScene(make(h_.game()));
        h_.frames(2);
    }
};

// Back and home on every scene pushed over the menu: Back goes one down, home straight to the menu
// (where there is a home button at all).
TEST_F(SceneBase, BackKeyAndHomeButtonOnEachScene) {
    for (const Pushed& p : kPushed) {
        for (bool home : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (home ? ", home button" : ", Back key"));
            // Five scenes with two ways out make ten passes in one test; each needs an empty stack
            // or the depth checks would count scenes of the pass before.
            director()->reset();
            overTheMenu(p.make);
            ASSERT_EQ(depth(), 2u);
            auto* base = top<DrelkoScene>();
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(base->getHomeButton()->isVisible(), p.hasHome);
            EXPECT_EQ(base->getHomeButton()->isEnabled(), p.hasHome);
            if (home) {
                // The landing page has no home button, so once its hidden and disabled state is
                // checked there is nothing to press.
                if (!p.hasHome) continue;
                tapAt(base->getHomeButton());
            } else {
                back();
            }
            h_.frames(1);
            EXPECT_EQ(depth(), 1u);
            EXPECT_NE(top<MenuScene>(), nullptr);
            // Leaving a pushed scene must stop at the menu; only Back on the root scene ends the
            // game.
            EXPECT_FALSE(director()->hasEnded());
        }
    }
}

TEST_F(SceneBase, BackOnThePosterAndOnTheMenuQuits) {
    for (const char* name : {"poster", "menu"}) {
        SCOPED_TRACE(name);
        director()->reset();
        start(name);
        auto* base = top<DrelkoScene>();
        ASSERT_NE(base, nullptr);
        EXPECT_FALSE(base->getHomeButton()->isVisible());
        EXPECT_FALSE(base->getHomeButton()->isEnabled());
        back();
        h_.frames(1);
        EXPECT_TRUE(director()->hasEnded());
        // The log gives the key code as a number; 6 is the one that the harness's Back press
        // produces.
        EXPECT_TRUE(h_.log().contains("Key press detected: 6"));
    }
}

TEST_F(SceneBase, BackspaceAlsoGoesBackAndOtherKeysOnlyLog) {
    overTheMenu([](Game& g) { return WorldSelect::createScene(g); });
    director()->getEventDispatcher()->dispatchKey(EventKeyboard::KeyCode::KEY_ENTER, false);
    h_.frames(1);
    EXPECT_TRUE(h_.log().contains("Key press detected: 35"));
    EXPECT_EQ(depth(), 2u);
    director()->getEventDispatcher()->dispatchKey(EventKeyboard::KeyCode::KEY_BACKSPACE, false);
    h_.frames(1);
    EXPECT_EQ(depth(), 1u);
}

// Home from the level story skips the world selection (and the intro) below it.
TEST_F(SceneBase, HomeFromTheLevelStoryGoesStraightToTheMenu) {
    start("menu");
    director()->pushScene(WorldSelect::createScene(h_.game()));
    director()->pushScene(IntroPopup::createScene(h_.game()));
    director()->pushScene(LevelInfo::createScene(h_.game()));
    h_.frames(2);
    ASSERT_EQ(depth(), 4u);
    tapAt(top<DrelkoScene>()->getHomeButton());
    h_.frames(1);
    EXPECT_EQ(depth(), 1u);
    EXPECT_NE(top<MenuScene>(), nullptr);
}

TEST_F(SceneBase, CreditsScrollTwoUnitsAFrameAndWrapAboveTheScreen) {
    start("menu");
    auto* menu = top<MenuScene>();
    Label* text = menu->getCreditsText();
    menu->showCredits();
    menu->showCredits();  // a second call does not start a second scroll
    EXPECT_TRUE(menu->getCreditsOverlay()->isVisible());
    EXPECT_FLOAT_EQ(text->getPositionY(), 0);
    // They roll over the whole screen, centred on it, and say so once.
    const Rect sheet = menu->getCreditsOverlay()->getBoundingBox();
    EXPECT_NEAR(sheet.getMinX(), 0, 0.5);
    EXPECT_NEAR(sheet.getMaxX(), 1920, 0.5);
    EXPECT_NEAR(text->convertToWorldSpace({text->getContentSize().width * 0.5f, 0}).x, 960, 0.5);
    h_.frames(10);
    EXPECT_FLOAT_EQ(text->getPositionY(), 20);
    EXPECT_EQ(h_.log().count("SHOW CREDITS"), 1);

    // Just below the wrap: the next step goes over H + height + 5 and starts again from 0.
    const float limit = 1080 + text->getContentSize().height + 5;
    text->setPositionY(limit - 1);
    h_.frames(1);
    EXPECT_FLOAT_EQ(text->getPositionY(), 0);
    text->setPositionY(limit - 2);
    h_.frames(1);
    EXPECT_FLOAT_EQ(text->getPositionY(), limit);  // not yet above it
    h_.frames(1);
    EXPECT_FLOAT_EQ(text->getPositionY(), 0);

    // A touch anywhere on the overlay closes it; reopened, it starts from the bottom again.
    h_.frames(5);
    tap("root");
    h_.tap({300, 700});
    h_.frames(1);
    EXPECT_FALSE(menu->isCreditsShown());
    EXPECT_FALSE(menu->getCreditsOverlay()->isVisible());
    h_.frames(5);
    EXPECT_EQ(h_.log().count("SHOW CREDITS"), 1);
    menu->showCredits();
    EXPECT_FLOAT_EQ(text->getPositionY(), 0);
    h_.frames(3);
    EXPECT_FLOAT_EQ(text->getPositionY(), 6);
    EXPECT_EQ(h_.log().count("SHOW CREDITS"), 2);
}

TEST_F(SceneBase, CreditsNameTheSectionsTheFontAndItsLicence) {
    const std::string credits = DrelkoScene::kCreditsText;
    // Carries the place of the last heading into the next search, so the headings must appear in
    // this order and not merely be present.
    std::size_t at = 0;
    for (const char* heading : {"--Credits--", "--Directors--", "--Graphics And Animations--",
                                "--Programmers--", "--PR TEAM--", "--Sound Effects & Music--"}) {
        std::size_t found = credits.find(std::string(heading) + "\n", at);
        ASSERT_NE(found, std::string::npos) << heading;
        at = found;
    }
    EXPECT_NE(credits.find("League Spartan"), std::string::npos);
    EXPECT_NE(credits.find("SIL Open Font License 1.1"), std::string::npos);
    // Every heading is set apart by a blank line.
    for (std::size_t p = credits.find("\n--"); p != std::string::npos; p = credits.find("\n--", p + 1)) {
        // The match starts at the line break just before the heading; if the character before it
        // is a line break too, the line between them is blank.
        EXPECT_EQ(credits.substr(p - 1, 2), "\n\n") << credits.substr(p, 20);
    }
}

// A second message takes the place of the first: the panel comes to rest where it always does, shows
// the second text for the whole of its time and leaves.
TEST_F(SceneBase, ASecondNotificationTakesThePlaceOfTheFirst) {
    start("menu");
    auto* menu = top<MenuScene>();
    Sprite* panel = menu->getNotificationPanel();
    const float h = panel->getContentSize().height;
    EXPECT_FLOAT_EQ(panel->getPositionY(), -h);  // waiting below the screen
    EXPECT_FALSE(panel->isVisible());
    for (float gap : {1.05f, 0.3f, 5.5f}) {
        SCOPED_TRACE(gap);
        menu->showNotification("first");
        h_.seconds(gap);
        menu->showNotification("second");
        EXPECT_EQ(menu->getNotificationText()->getString(), "second");
        EXPECT_EQ(panel->getNumberOfRunningActions(), 1u);
        EXPECT_TRUE(menu->getDimOverlay()->isVisible());
        h_.seconds(1.05f);
        EXPECT_NEAR(panel->getPositionY(), 540, 0.01);
        EXPECT_NEAR(panel->getPositionX(), 960, 0.01);
        h_.seconds(3.9f);
        EXPECT_NEAR(panel->getPositionY(), 540, 0.01) << "the second stays its whole time";
        h_.seconds(1.5f);
        EXPECT_EQ(panel->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(panel->getPositionY(), -h * 0.5f, 1);
        EXPECT_TRUE(panel->isVisible());
    }
}

TEST_F(SceneBase, TheDimOverlayCoversTheScreenAndFlashesBehindANotification) {
    start("menu");
    auto* menu = top<MenuScene>();
    Sprite* dim = menu->getDimOverlay();
    EXPECT_FALSE(dim->isVisible());
    // The resting opacity is not zero, so before the first notification it is the visibility flag
    // that keeps the overlay from showing.
    EXPECT_EQ(dim->getOpacity(), 30);
    Rect box = dim->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 0, 0.5);
    EXPECT_NEAR(box.origin.y, 0, 0.5);
    EXPECT_NEAR(box.size.width, 1920, 0.5);
    EXPECT_NEAR(box.size.height, 1080, 0.5);
    menu->showNotification("x");
    h_.seconds(2.0f);
    // Half-dark at the height of the flash: the scene stays in sight behind the message.
    EXPECT_NEAR(dim->getOpacity(), DrelkoScene::kDimPeak, 8);
    h_.seconds(2.1f);
    // After 4.1 seconds in all the flash has faded out completely, below the 30 it started with.
    EXPECT_EQ(dim->getOpacity(), 0);
}

// The blocker claims the touches the scene's own buttons do not take, so nothing behind the layer
// hears them.
TEST_F(SceneBase, TheModalBlockerSwallowsTouchesOnTheScene) {
    start("menu");
    int behind = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++behind;
        return true;
    };
    // Tied to the scene, the parent of the game layer, so the listener ranks behind the layer's
    // own and hears only what they let through.
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, running());
    h_.tap({960, 760});  // sky: no button there
    h_.frames(1);
    EXPECT_EQ(behind, 0);
    EXPECT_EQ(depth(), 1u);
}

TEST_F(SceneBase, TheGroupInitialiserRegistersTwoCallbacksAndTheDestructorDropsThem) {
    {
        RefPtr<DrelkoScene> scene = DrelkoScene::create(h_.game(), "PlayGameSelectors");
        ASSERT_TRUE(scene);
        EXPECT_TRUE(bridge_.hasCallback("PlayGameSelectors", "registerDevice"));
        EXPECT_TRUE(bridge_.hasCallback("PlayGameSelectors", "getPlayGameUserInfo"));
        BridgeParams details{{"id", "g1"}};
        // Not signed in to the game services: the details go nowhere, and nothing breaks.
        EXPECT_EQ(bridge_.deliverNow("getPlayGameUserInfo", &details), 1);
        EXPECT_EQ(bridge_.deliverNow("registerDevice", nullptr), 1);
        EXPECT_EQ(scene->getBridgeGroupName(), "PlayGameSelectors");
        h_.frames(1);
    }
    h_.frames(1);
    EXPECT_FALSE(bridge_.hasCallback("PlayGameSelectors", "registerDevice"));
    EXPECT_TRUE(bridge_.groups().empty());
}

TEST_F(SceneBase, ThePosterHandsOverToTheMenuAfterThreeSecondsAndIgnoresTouches) {
    start("poster");
    EXPECT_TRUE(h_.log().contains("should render csb"));
    h_.tap({960, 540});
    // Just short of the three seconds, and after a tap, so the tap did not hurry the change.
    h_.seconds(2.8f);
    EXPECT_NE(top<PosterScene>(), nullptr);
    h_.seconds(0.3f);
    // About 3.1 seconds in, the fade has begun and is itself the running scene.
    EXPECT_NE(dynamic_cast<TransitionFade*>(running()), nullptr);
    h_.seconds(0.6f);
    EXPECT_NE(top<MenuScene>(), nullptr);
    // The menu took the poster's place instead of being pushed over it, so Back on the menu has no
    // poster to return to.
    EXPECT_EQ(depth(), 1u);
}

}  // namespace
