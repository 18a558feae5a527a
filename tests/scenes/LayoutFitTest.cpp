/*
 * Measures the menus' layouts with the longest or largest contents they are given and checks that
 * texts, icons and buttons stay inside their panels and clear of each other. Some tests load a
 * layout directly, add it to the running scene and fill in the texts themselves; others start the
 * real scene. onScreen() turns a node into a screen rectangle, and fits() compares two of them
 * with a margin. Content must be set before it is measured, as a text's size follows its string.
 */
#include "MenuFixture.h"
#include "economy/StoreEngine.h"
#include "engine/node/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/PageView.h"
#include "progression/LevelManager.h"
#include "scenes/DrelkoScene.h"
#include "scenes/IntroPopup.h"
#include "scenes/LandingPage.h"
#include "scenes/LevelInfo.h"
#include "scenes/Market.h"

using namespace engine;

namespace {

// A node's content rectangle on the 1920 x 1080 screen (the menus turn nothing).
Rect onScreen(const Node* n) {
    Size s = n->getContentSize();
    Vec2 a = n->convertToWorldSpace({0, 0});
    Vec2 b = n->convertToWorldSpace({s.width, s.height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Whether `inner` lies inside `outer` shrunk by `margin` on every side.
::testing::AssertionResult fits(const Node* inner, const Node* outer, float margin, const std::string& what) {
    Rect i = onScreen(inner), o = onScreen(outer);
    const bool ok = i.getMinX() >= o.getMinX() + margin && i.getMaxX() <= o.getMaxX() - margin &&
                    i.getMinY() >= o.getMinY() + margin && i.getMaxY() <= o.getMaxY() - margin;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << ": (" << i.getMinX() << ", " << i.getMinY() << ")-(" << i.getMaxX() << ", "
           << i.getMaxY() << ") is not inside (" << o.getMinX() + margin << ", " << o.getMinY() + margin
           << ")-(" << o.getMaxX() - margin << ", " << o.getMaxY() - margin << ")";
}

class LayoutFit : public MenuTest {
protected:
    static constexpr float kBorder = 60;  // the parchment's leatherwork border
    static ui::Text* text(Node* root, const char* name) {
        return ui::Helper::seekByName<ui::Text>(root, name);
    }
    static Node* node(Node* root, const char* name) { return ui::Helper::seekNodeByName(root, name); }
};

TEST_F(LayoutFit, EveryStoryFitsTheScroll) {
    start("menu");
    Node* root = ui::LayoutLoader::createNode("LevelInfo.csb");
    ASSERT_NE(root, nullptr);
    // The layout has to be in the scene before it is measured, since onScreen() works in world
    // coordinates.
    running()->addChild(root);
    Node* panel = node(root, "info_panel");
    ui::Text* line = text(root, "StoryLine");
    ui::Text* title = text(root, "StoryTitle");
    std::vector<std::string> stories = {IntroPopup::kIntroStory};
    // World 5 is what a finished campaign reports as present, so its story is shown too.
    for (int w = 0; w <= 5; ++w) stories.push_back(h_.game().levels().getWorldStory(w));
    // The layout is loaded without the LevelInfo scene, so the line is put where that scene's
    // constants place it; the layout's own position would test the wrong spot.
    line->setPosition(LevelInfo::kStoryLineX, LevelInfo::kStoryLineY);
    for (const auto& s : stories) {
        line->setString(s);
        EXPECT_TRUE(fits(line, panel, kBorder, s));
        // Clear of the buttons below it.
        for (const char* b : {"Playbtn", "BackBtn"})
            EXPECT_GT(onScreen(line).getMinY(), onScreen(node(root, b)).getMaxY()) << s << " over " << b;
    }
    for (const char* t : {"Intro", "Chapter 5"}) {
        title->setString(t);
        EXPECT_TRUE(fits(title, panel, kBorder, t));
    }
}

TEST_F(LayoutFit, TheArmourysLabelsFitTheirCards) {
    start("menu");
    Node* root = ui::LayoutLoader::createNode("store.csb");
    ASSERT_NE(root, nullptr);
    running()->addChild(root);
    auto* pages = ui::Helper::seekByName<ui::PageView>(root, "menus");
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < Market::kThingCount; ++i) {
        const Market::Thing& thing = Market::kThings[i];
        SCOPED_TRACE(thing.panel);
        Node* page = node(pages, thing.page);
        // Turns to the card's page first. The last check in the loop wants the card inside the
        // page view, and a card on another page would lie beside it.
        pages->setCurrentPageIndex(std::string(thing.page) == "weaponspage" ? 0
                                   : std::string(thing.page) == "magicpage" ? 1
                                                                            : 2);
        Node* panel = node(page, thing.panel);
        ASSERT_NE(panel, nullptr);
        // The level label is looked up under the card's "+1rock" node, the cost label under the
        // card itself.
        ui::Text* level = text(node(panel, "+1rock"), thing.levelLabel);
        ui::Text* cost = text(panel, thing.costLabel);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(cost, nullptr);
        level->setString("+80");
        EXPECT_TRUE(fits(level, panel, kBorder, "level"));
        // Tries each price the ladder shows from 10 to 80; a step without a price is skipped, as
        // there is nothing to print for it.
        for (int index = 10; index <= 80; index += 10)
            if (std::optional<int> price = h_.game().ladder().shownPriceAt(thing.ladder, index)) {
                const std::string c = std::to_string(*price);
                cost->setString(c);
                EXPECT_TRUE(fits(cost, panel, kBorder, c));
            }
        EXPECT_TRUE(fits(text(panel, "name"), panel, kBorder, "name"));
        // The button gets a margin of only 20 and may reach over the leatherwork border, which the
        // labels must keep clear of.
        EXPECT_TRUE(fits(node(panel, "UPGRADEBTN"), panel, 20, "button"));
        // The card lies inside the page view, on the screen.
        EXPECT_TRUE(fits(panel, pages, 0, "card"));
    }
    // Seven-digit balances stay clear of the next icon and the title.
    text(root, "CowrieScore")->setString("9999999");
    text(root, "GoldScore")->setString("9999999");
    EXPECT_LT(onScreen(text(root, "CowrieScore")).getMaxX(), onScreen(node(root, "gold_icon")).getMinX());
    EXPECT_LT(onScreen(text(root, "GoldScore")).getMaxX(), onScreen(node(root, "title")).getMinX());
}

TEST_F(LayoutFit, TheCongratulationsFitTheirPanel) {
    start("menu");
    Node* root = ui::LayoutLoader::createNode("WorldCompletedLayer.csb");
    ASSERT_NE(root, nullptr);
    running()->addChild(root);
    Node* bg = node(root, "world_completed_bg");
    // Takes the texts from the page's own table, so a longer line added there is measured here as
    // well.
    for (const auto& c : LandingPage::kConquests) {
        text(bg, "defeated_label")->setString(c.defeated);
        text(bg, "powerup_description_label")->setString(c.powerUp);
        EXPECT_TRUE(fits(text(bg, "defeated_label"), bg, kBorder, c.defeated));
        EXPECT_TRUE(fits(text(bg, "powerup_description_label"), bg, kBorder, c.powerUp));
    }
    EXPECT_TRUE(fits(text(bg, "unlocked_label"), bg, kBorder, "unlocked"));
    EXPECT_TRUE(fits(node(bg, "powerup_sprite"), bg, kBorder, "icon"));
    text(bg, "game_completed_label")->setString(LandingPage::kCampaignCompleted);
    EXPECT_TRUE(fits(text(bg, "game_completed_label"), bg, kBorder, "end of the campaign"));
}

TEST_F(LayoutFit, TheLandingPagesLabelsAndTheNotificationsFit) {
    start("landing");
    Node* upgrades = node(running(), "upgrades");
    for (const char* name : {"arrow_upgrade_label", "wall_upgrade_label"}) {
        // Set on the live page in place of its real value, to measure the label at the ladder's
        // top step.
        text(running(), name)->setString("+80");
        EXPECT_TRUE(fits(text(running(), name), upgrades, 0, name));
    }
    // The notification and the credits are reached through the DrelkoScene base, not through the
    // landing page's own members.
    auto* base = top<DrelkoScene>();
    for (const char* message : {Market::kPurchased, Market::kNoFunds}) {
        base->getNotificationText()->setString(message);
        EXPECT_TRUE(fits(base->getNotificationText(), base->getNotificationPanel(), 30, message));
    }
    // The credits, centred, stay on the screen.
    Rect credits = onScreen(base->getCreditsText());
    EXPECT_GE(credits.getMinX(), 0);
    EXPECT_LE(credits.getMaxX(), 1920);
    // 960 is the middle of the 1920 wide screen; half a unit is allowed for rounding.
    EXPECT_NEAR(credits.getMidX(), 960, 0.5);
}

// The armoury's notification, where it stops to be read, is whole on the screen and leaves the
// cards' levels, prices and buttons and both balances in sight.
TEST_F(LayoutFit, TheArmourysNotificationCoversNoResultOfThePurchase) {
    h_.game().store().giveItem("coins", 50000);
    start("market");
    auto* market = top<Market>();
    ASSERT_NE(market, nullptr);
    for (const char* message : {Market::kPurchased, Market::kNoFunds}) {
        SCOPED_TRACE(message);
        market->showNotification(message);
        // Lets the panel reach its resting place, which the check of its height confirms. Measured
        // while still moving, it could miss a label that it covers later.
        h_.seconds(1.5f);
        const Rect panel = onScreen(market->getNotificationPanel());
        EXPECT_NEAR(market->getNotificationPanel()->getPositionY(), Market::kNotificationRestY, 0.5);
        EXPECT_GE(panel.getMinY(), 0);
        EXPECT_GE(panel.getMinX(), 0);
        EXPECT_LE(panel.getMaxX(), 1920);
        std::vector<Node*> results = {node(running(), "CowrieScore"), node(running(), "GoldScore")};
        for (const char* card : {"spearbg", "arrowbg", "slingbg"}) results.push_back(buttonIn(card));
        for (int i = 0; i < 3; ++i) {  // the cards of the page in sight
            results.push_back(market->getLevelLabel(static_cast<Market::ThingId>(i)));
            results.push_back(market->getCostLabel(static_cast<Market::ThingId>(i)));
        }
        for (Node* n : results) {
            ASSERT_NE(n, nullptr);
            EXPECT_FALSE(panel.intersectsRect(onScreen(n)))
                << n->getName() << " at y " << onScreen(n).getMinY() << " under the panel's top "
                << panel.getMaxY();
        }
        // Checked apart from the panel, because a text too long for it can run past its edges and
        // off the screen.
        const Rect text = onScreen(market->getNotificationText());
        EXPECT_GE(text.getMinY(), 0);
        EXPECT_GE(text.getMinX(), 0);
        EXPECT_LE(text.getMaxX(), 1920);
        // Gives the first message time to run its course, so that the second one is measured on
        // its own.
        h_.seconds(5);
    }
}

// Button titles stay inside their buttons, clear of the woven ends.
TEST_F(LayoutFit, ButtonTitlesFitTheirButtons) {
    start("menu");
    for (const char* file :
         {"MenuScene.csb", "levelselect.csb", "LevelInfo.csb", "LandingPage2.csb", "store.csb"}) {
        // The root is not added to a scene here: title and button are compared by their own sizes,
        // so no screen position is needed.
        Node* root = ui::LayoutLoader::createNode(file);
        ASSERT_NE(root, nullptr) << file;
        // Walks the whole tree with a stack of nodes still to visit, so buttons at any depth are
        // found without knowing their names.
        std::vector<Node*> todo{root};
        while (!todo.empty()) {
            Node* n = todo.back();
            todo.pop_back();
            for (Node* c : n->getChildren()) todo.push_back(c);
            auto* b = dynamic_cast<ui::Button*>(n);
            // Other nodes and buttons without a title are passed over; their children are already
            // on the stack.
            if (!b || b->getTitleText().empty()) continue;
            Size title = b->getTitleLabel()->getContentSize();
            const float scale = b->getTitleScale();
            // The label's size is unscaled, so the title scale is applied first. On a button 400
            // wide, a title 600 wide at scale 0.5 takes 300 and just fits, leaving 50 at each end
            // when centred.
            EXPECT_LE(title.width * scale, b->getContentSize().width - 100) << file << " " << b->getName();
            EXPECT_LE(title.height * scale, b->getContentSize().height) << file << " " << b->getName();
        }
    }
}

}  // namespace
