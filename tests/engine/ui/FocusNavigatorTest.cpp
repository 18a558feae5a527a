#include "engine/ui/FocusNavigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"

namespace engine::ui {
namespace {

using Key = EventKeyboard::KeyCode;
using Direction = FocusNavigator::Direction;
using Pad = EventController::Button;

// A screen of buttons (200 x 100 each) laid out as a menu is: two in the middle, one near each
// bottom corner; the keys and the controller reach them through the director's dispatcher.
class FocusNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeTexture("btn.png", 200, 100);
        Director::getInstance()->setDesignResolutionSize(1920, 1080);
        for (auto [name, at] : {std::pair{"start", Vec2{960, 600}}, std::pair{"armoury", Vec2{960, 450}},
                                std::pair{"cup", Vec2{300, 100}}, std::pair{"sound", Vec2{1770, 100}}}) {
            Button* b = Button::create("btn.png");
            b->setName(name);
            b->setPosition(at);
            b->addClickEventListener([this, name = std::string(name)](Ref*) { clicked.push_back(name); });
            ui.scene->addChild(b);
            buttons[name] = b;
        }
        nav().install();
        keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](Key code, Event*) { released.push_back(code); };
        dispatcher()->addEventListenerWithSceneGraphPriority(keys, ui.scene);
        ui.harness.frames(1);
    }
    void TearDown() override { nav().uninstall(); }

    static FocusNavigator& nav() { return FocusNavigator::getInstance(); }
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    void key(Key k) {
        dispatcher()->dispatchKey(k, true);
        dispatcher()->dispatchKey(k, false);
        ui.harness.frames(1);
    }
    void pad(Pad b) {
        dispatcher()->dispatchControllerButton(0, b, true);
        dispatcher()->dispatchControllerButton(0, b, false);
        ui.harness.frames(1);
    }
    std::string focused() { return nav().focused() ? nav().focused()->getName() : "none"; }
    std::vector<std::string> candidates() {
        std::vector<std::string> out;
        for (Widget* w : nav().candidates()) out.push_back(w->getName());
        std::sort(out.begin(), out.end());
        return out;
    }

    test::UiScene ui;
    std::map<std::string, Button*> buttons;
    std::vector<std::string> clicked;
    std::vector<Key> released;
    RefPtr<EventListenerKeyboard> keys;
};

TEST_F(FocusNavigatorTest, TheFirstKeyShowsTheFocusNearTheMiddleAndTheNextMoveIt) {
    EXPECT_FALSE(nav().isShowing());
    key(Key::KEY_DOWN_ARROW);
    EXPECT_TRUE(nav().isShowing());
    EXPECT_EQ(focused(), "start") << "nearest the middle; nothing moved yet";
    // Each way from where the focus is; nothing that way keeps it where it is.
    struct Step {
        Key key;
        const char* to;
    } steps[] = {{Key::KEY_DOWN_ARROW, "armoury"}, {Key::KEY_DOWN_ARROW, "cup"},
                 {Key::KEY_DOWN_ARROW, "cup"},     {Key::KEY_RIGHT_ARROW, "sound"},
                 {Key::KEY_UP_ARROW, "armoury"},   {Key::KEY_UP_ARROW, "start"},
                 {Key::KEY_UP_ARROW, "start"},     {Key::KEY_LEFT_ARROW, "cup"}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(focused(), s.to) << static_cast<int>(s.key);
    }
    EXPECT_TRUE(clicked.empty()) << "moving presses nothing";
}

TEST_F(FocusNavigatorTest, EnterSpaceAndAPressTheFocusedButtonAsATapWould) {
    key(Key::KEY_ENTER);  // shows the focus only
    EXPECT_TRUE(clicked.empty());
    key(Key::KEY_ENTER);
    key(Key::KEY_DOWN_ARROW);
    key(Key::KEY_SPACE);
    pad(Pad::DpadDown);
    pad(Pad::A);
    EXPECT_EQ(clicked, (std::vector<std::string>{"start", "armoury", "cup"}));
    // B and Start are the Back key; the focus keys go no further than the focus.
    pad(Pad::B);
    pad(Pad::Start);
    EXPECT_EQ(released, (std::vector<Key>{Key::KEY_BACK, Key::KEY_BACK}));
}

// Only what a touch at its centre would reach takes the focus: not what is hidden (itself or a
// parent), disabled, off the screen, under another button, or behind a layer that swallows every
// touch (a modal panel); a widget that is no button only when the game says so.
TEST_F(FocusNavigatorTest, OnlyWhatATouchWouldReachTakesTheFocus) {
    EXPECT_EQ(candidates(), (std::vector<std::string>{"armoury", "cup", "sound", "start"}));

    buttons["cup"]->setVisible(false);
    buttons["sound"]->setEnabled(false);
    EXPECT_EQ(candidates(), (std::vector<std::string>{"armoury", "start"}));
    buttons["cup"]->setVisible(true);
    buttons["sound"]->setEnabled(true);

    buttons["sound"]->setPosition({2100, 100});  // off the screen
    Button* over = Button::create("btn.png");
    over->setName("over");
    over->setPosition({970, 610});  // on top of start, its centre covered
    ui.scene->addChild(over);
    EXPECT_EQ(candidates(), (std::vector<std::string>{"armoury", "cup", "over"}));

    auto* image = ImageView::create("btn.png");
    image->setName("image");
    image->setTouchEnabled(true);
    image->setPosition({960, 250});
    ui.scene->addChild(image);
    EXPECT_EQ(candidates(), (std::vector<std::string>{"armoury", "cup", "over"}));
    image->setFocusable(true);
    EXPECT_EQ(candidates(), (std::vector<std::string>{"armoury", "cup", "image", "over"}));
    over->setFocusable(false);
    EXPECT_EQ(candidates(), (std::vector<std::string>{"armoury", "cup", "image"})) << "start stays covered";

    // A panel over it all that swallows every touch, with a button of its own.
    auto* panel = Layer::create();
    auto* blocker = EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(blocker, panel);
    Button* close = Button::create("btn.png");
    close->setName("close");
    close->setPosition({1500, 900});
    panel->addChild(close);
    ui.scene->addChild(panel, 10);
    ui.harness.frames(1);
    EXPECT_EQ(candidates(), (std::vector<std::string>{"close"}));
}

// The focus follows what happens on the screen: a panel that opens over the focused button takes
// the focus to its own, a touch of the player hides it, and with nothing to focus the keys go on.
TEST_F(FocusNavigatorTest, TheFocusMovesToWhatCameOverItAndHidesAtATouch) {
    key(Key::KEY_DOWN_ARROW);
    ASSERT_EQ(focused(), "start");
    auto* panel = Layer::create();
    auto* blocker = EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(blocker, panel);
    Button* ok = Button::create("btn.png");
    ok->setName("ok");
    ok->setPosition({960, 300});
    panel->addChild(ok);
    ui.scene->addChild(panel, 10);
    ui.harness.frames(1);
    EXPECT_EQ(focused(), "ok");
    EXPECT_TRUE(nav().isShowing());

    ui.harness.tap({100, 1000});  // the player's own touch, anywhere
    EXPECT_FALSE(nav().isShowing());

    panel->removeFromParent();
    for (auto& [name, b] : buttons) b->setVisible(false);
    ui.harness.frames(1);
    released.clear();
    key(Key::KEY_UP_ARROW);
    EXPECT_FALSE(nav().isShowing());
    EXPECT_EQ(released, (std::vector<Key>{Key::KEY_UP_ARROW})) << "nothing to focus: the key went on";
}

// A toggle shown as two buttons in one place (sound on, sound off): pressing one hides it and shows
// the other, which takes the focus, so a second press undoes the first.
TEST_F(FocusNavigatorTest, AButtonShownInThePlaceOfTheFocusedOneTakesTheFocus) {
    Button* mute = Button::create("btn.png");
    mute->setName("mute");
    mute->setPosition(buttons["sound"]->getPosition());
    mute->setVisible(false);
    mute->addClickEventListener([this, mute](Ref*) {
        clicked.push_back("mute");
        mute->setVisible(false);
        buttons["sound"]->setVisible(true);
    });
    ui.scene->addChild(mute);
    buttons["sound"]->addClickEventListener([this, mute](Ref*) {  // in place of the fixture's
        clicked.push_back("sound off");
        buttons["sound"]->setVisible(false);
        mute->setVisible(true);
    });
    key(Key::KEY_DOWN_ARROW);
    key(Key::KEY_RIGHT_ARROW);
    ASSERT_EQ(focused(), "sound");
    key(Key::KEY_ENTER);
    EXPECT_EQ(focused(), "mute");
    key(Key::KEY_ENTER);
    EXPECT_EQ(focused(), "sound");
    EXPECT_EQ(clicked, (std::vector<std::string>{"sound off", "mute"}));
}

// A press that changes the screen leaves a moment with nothing to focus (the next screen on its way
// in): the focus comes back on the next screen's main button by itself (the one it says starts, not
// the one nearest the middle), so the next Enter presses it. A touch meanwhile means the player took
// the mouse: nothing is shown then.
TEST_F(FocusNavigatorTest, TheNextScreenTakesTheFocusOnItsMainButtonWhenItComes) {
    for (bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "touched between" : "keys only");
        for (auto& [name, b] : buttons) b->setVisible(true);
        buttons["start"]->addClickEventListener([this](Ref*) {
            for (auto& [name, b] : buttons) b->setVisible(false);
        });
        key(Key::KEY_ENTER);
        key(Key::KEY_ENTER);
        ASSERT_FALSE(buttons["start"]->isVisible());
        EXPECT_FALSE(nav().isShowing());
        ui.harness.frames(3);
        if (touched) ui.harness.tap({100, 1000});
        buttons["cup"]->setVisible(true);  // the nearer the middle
        buttons["sound"]->setVisible(true);
        buttons["sound"]->setFocusedFirst(true);
        ui.harness.frames(1);
        EXPECT_EQ(nav().isShowing(), !touched);
        EXPECT_EQ(focused(), touched ? "none" : "sound");
        clicked.clear();
        key(Key::KEY_ENTER);
        EXPECT_EQ(clicked, touched ? std::vector<std::string>{} : std::vector<std::string>{"sound"});
        buttons["sound"]->setFocusedFirst(false);
        nav().uninstall();
        nav().install();
    }
}

TEST_F(FocusNavigatorTest, AStickPushedMovesOnceAndAHeldDirectionRepeats) {
    dispatcher()->dispatchControllerAxis(0, EventController::Axis::LeftY, -0.9f);  // shows the focus
    EXPECT_EQ(focused(), "start");
    dispatcher()->dispatchControllerAxis(0, EventController::Axis::LeftY, 0.0f);
    dispatcher()->dispatchControllerAxis(0, EventController::Axis::LeftY, -0.9f);
    EXPECT_EQ(focused(), "armoury");
    dispatcher()->dispatchControllerAxis(0, EventController::Axis::LeftY, -0.95f);  // still the same push
    EXPECT_EQ(focused(), "armoury");
    ui.harness.seconds(0.3f);
    EXPECT_EQ(focused(), "armoury");
    ui.harness.seconds(0.3f);  // held past the pause: it repeats
    EXPECT_EQ(focused(), "cup");
    dispatcher()->dispatchControllerAxis(0, EventController::Axis::LeftY, 0.0f);
    ui.harness.seconds(1);
    EXPECT_EQ(focused(), "cup");
}

TEST(FocusNavigatorDirection, TheNearestInLineWinsThenTheNearestWithTheDistanceAsideWeighedDouble) {
    const Rect from{900, 500, 100, 100};  // centre 950, 550
    const std::vector<Rect> boxes = {
        {1200, 500, 100, 100},  // 0: right, level
        {1050, 800, 100, 100},  // 1: a little right, far up
        {900, 200, 100, 100},   // 2: straight down
        {600, 300, 100, 100},   // 3: left and down
        {905, 505, 90, 90},     // 4: the same place (itself)
        {1050, 350, 100, 100},  // 5: right and down, nearer than 0 but not in its row
    };
    struct Case {
        FocusNavigator::Direction direction;
        int expected;
    } cases[] = {{Direction::Right, 0}, {Direction::Up, 1}, {Direction::Down, 2}, {Direction::Left, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(FocusNavigator::nextInDirection(from, boxes, c.direction), c.expected)
            << static_cast<int>(c.direction);
    EXPECT_EQ(FocusNavigator::nextInDirection(from, {boxes[4]}, Direction::Right), -1);
}

}  // namespace
}  // namespace engine::ui
