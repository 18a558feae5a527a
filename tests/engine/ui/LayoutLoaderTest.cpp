/*
 * Loads screens from layout files and from inline JSON, then checks the node tree, the timeline
 * and the log lines that come out. A load gives a root and a timeline together, and it tests as
 * false when the layout could not be read. Smaller troubles, such as a missing picture or an
 * unknown key, still give a usable tree and show up in the log. The tests find nodes by name under
 * the root, and the timeline must be run on that root before it can animate them.
 */
#include "engine/ui/LayoutLoader.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/node/Sprite.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

// Makes the pictures afresh before each test. The scene is a member, so it already exists when
// SetUp runs.
class LayoutLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"white.png", "btn.png", "btn_down.png"}) test::makeTexture(name, 100, 50);
        test::makeTexture("bar.png", 400, 20);
    }
    test::UiScene ui;
};

// The extension is dropped, "layouts/" goes in front and ".json" behind. A subfolder in the name
// is kept, and a name without an extension works too.
TEST_F(LayoutLoaderTest, ResolvesTheEditorNameToOurJson) {
    EXPECT_EQ(LayoutLoader::resolvePath("GameHUD.csb"), "layouts/GameHUD.json");
    EXPECT_EQ(LayoutLoader::resolvePath("ui/Victory.csb"), "layouts/ui/Victory.json");
    EXPECT_EQ(LayoutLoader::resolvePath("store"), "layouts/store.json");
    // A full path to a JSON file comes back unchanged, which lets a test or tool load from outside
    // the layouts folder.
    const std::string direct = std::string(KOBAR_SOURCE_DIR) + "/tests/data/layouts/Sample.json";
    EXPECT_EQ(LayoutLoader::resolvePath(direct), direct);
}

TEST_F(LayoutLoaderTest, BuildsTheTreeWithEveryType) {
    LoadedLayout layout = LayoutLoader::load("Sample.csb");
    // Stops the test on a failed load, because the root is dereferenced from here on.
    ASSERT_TRUE(layout) << "see the log";
    ASSERT_NE(layout.timeline, nullptr);
    Node* root = layout.root;
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getContentSize(), Size(1920, 1080));

    auto* bg = Helper::seekByName<Sprite>(root, "bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getScaleX(), 4);
    EXPECT_EQ(bg->getScaleY(), 2);
    EXPECT_EQ(bg->getOpacity(), 200);
    EXPECT_EQ(bg->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(bg->getLocalZOrder(), -1);

    // seekWidgetByName gives a plain Widget, so the button calls need a cast. seekByName, used for
    // the other types, takes the wanted type and gives null when nothing fits.
    auto* pause = dynamic_cast<Button*>(Helper::seekWidgetByName(root, "pause_button"));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getTag(), 7);
    EXPECT_EQ(pause->getPosition(), Vec2(100, 1000));
    EXPECT_EQ(pause->getTitleText(), "II");
    EXPECT_NE(pause->getRendererClicked(), nullptr);

    auto* bar = Helper::seekByName<LoadingBar>(root, "wall_loadingbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 100);  // 150 in the file, clamped
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::RIGHT);

    auto* level = Helper::seekByName<Text>(root, "level_label");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), "0-0");
    EXPECT_EQ(level->getContentSize(), Size(30, 20));
    auto* cowries = Helper::seekByName<TextBMFont>(root, "cowries_label");
    ASSERT_NE(cowries, nullptr);
    EXPECT_EQ(cowries->getAnchorPoint(), Vec2(0, 0.5f));

    EXPECT_FALSE(Helper::seekByName<ImageView>(root, "coin")->isVisible());

    auto* dialog = Helper::seekByName<Layout>(root, "dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getContentSize(), Size(800, 400));
    auto* cont = dynamic_cast<Button*>(Helper::seekWidgetByName(root, "ContinueBtn"));
    ASSERT_NE(cont, nullptr);
    EXPECT_FALSE(cont->isEnabled());
    EXPECT_EQ(cont->getParent(), dialog);

    auto* pages = Helper::seekByName<PageView>(root, "menus");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->getPageCount(), 2u);
    // Pages count from 0, so index 1 of two pages means the file opened the view on its last page.
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_NE(Helper::seekNodeByName(pages, "firebg"), nullptr);

    auto* sparks = Helper::seekByName<ParticleSystem>(root, "sparks");
    ASSERT_NE(sparks, nullptr);
    // Loaded particles wait: they have their texture and position, but do not emit until something
    // starts them.
    EXPECT_FALSE(sparks->isActive());
    EXPECT_EQ(sparks->getPosition(), Vec2(50, 50));
    EXPECT_NE(sparks->getTexture(), nullptr);

    // The name exists, as the sprite lookup near the top of this test proves. The widget search
    // must pass over it because of its type.
    EXPECT_EQ(Helper::seekWidgetByName(root, "bg"), nullptr) << "a sprite is no widget";
    EXPECT_EQ(Helper::seekNodeByName(root, "nothing"), nullptr);
}

TEST_F(LayoutLoaderTest, TheTimelineAnimatesTheLoadedNodes) {
    LoadedLayout layout = LayoutLoader::load("Sample.csb");
    ASSERT_TRUE(layout);
    ui.scene->addChild(layout.root);
    // The timeline finds its nodes through the root it runs on, so this comes before play.
    layout.root->runAction(layout.timeline);
    layout.timeline->play("open", false);
    Node* dialog = Helper::seekNodeByName(layout.root, "dialog");
    // No frame has run yet: play itself puts the nodes in the first pose of "open". Without that
    // the dialog would flash at full size before it starts to grow.
    EXPECT_EQ(dialog->getScaleX(), 0.5f);
    EXPECT_EQ(dialog->getOpacity(), 0);
    // Fifteen frames finish "open" although the whole timeline is 60 long, so a named animation
    // covers just a part of it. The x and y scales end at 1 and 2, which shows that they are
    // animated apart.
    ui.harness.frames(15);
    EXPECT_FLOAT_EQ(dialog->getScaleX(), 1);
    EXPECT_FLOAT_EQ(dialog->getScaleY(), 2);
    EXPECT_EQ(dialog->getOpacity(), 255);
    EXPECT_FALSE(layout.timeline->isPlaying());
    EXPECT_EQ(layout.timeline->getDuration(), 60);
}

TEST_F(LayoutLoaderTest, CascadesOpacityButNotColourByDefault) {
    LoadedLayout layout = LayoutLoader::load("Sample.csb");
    ASSERT_TRUE(layout);
    Node* dialog = Helper::seekNodeByName(layout.root, "dialog");
    Node* button = Helper::seekNodeByName(dialog, "ContinueBtn");
    dialog->setOpacity(100);
    dialog->setColor(Color3B::black());
    // The button's own opacity is full, so the 100 of its parent comes through as 100. The black
    // stops at the dialog and the button stays white.
    EXPECT_EQ(button->getDisplayedOpacity(), 100);
    EXPECT_EQ(button->getDisplayedColor(), Color3B::white());

    // Colour goes down to children when the parent asks for it with cascadeColor. The child's own
    // white multiplied by red gives red.
    LoadedLayout tinted = LayoutLoader::loadFromString(
        R"({"root": {"cascadeColor": true, "children": [{"name": "c"}]}})", "inline");
    ASSERT_TRUE(tinted);
    tinted.root->setColor(Color3B::red());
    EXPECT_EQ(Helper::seekNodeByName(tinted.root, "c")->getDisplayedColor(), Color3B::red());
}

TEST_F(LayoutLoaderTest, MissingOrBrokenGivesNullAndALogLine) {
    // A failed load leaves the timeline null as well as the root. The log line names both the
    // layout asked for and the path tried.
    LoadedLayout missing = LayoutLoader::load("NoSuchScreen.csb");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.timeline, nullptr);
    EXPECT_TRUE(ui.harness.log().contains(
        "engine: layout NoSuchScreen.csb not found (looked for layouts/NoSuchScreen.json)"));

    // The check stops at "at byte", so the test does not depend on the position or on what follows
    // it.
    LoadedLayout broken = LayoutLoader::load("Broken.csb");
    EXPECT_FALSE(broken);
    EXPECT_TRUE(
        ui.harness.log().containsSubstring("engine: cannot read layout Broken.csb: not valid JSON at byte"));

    // Valid JSON with a value of the wrong kind fails the whole load, and the message gives the
    // path to that value.
    EXPECT_FALSE(LayoutLoader::loadFromString(R"({"root": {"position": "left"}})", "inline"));
    EXPECT_TRUE(ui.harness.log().contains(
        "engine: cannot read layout inline: root.position: must be an array of 2 numbers"));
}

// Every node here names something that does not exist. Each must still be found by its name, so
// that code looking it up does not get null because of an absent asset.
TEST_F(LayoutLoaderTest, MissingAssetsAreLoggedAndTheScreenStillLoads) {
    LoadedLayout layout = LayoutLoader::loadFromString(R"({"root": {"children": [
        {"type": "Sprite", "name": "s", "image": "nowhere.png"},
        {"type": "Button", "name": "b", "frame": "nowhere_frame.png"},
        {"type": "ParticleSystem", "name": "p", "file": "nowhere.plist"},
        {"type": "Sprite", "name": "f", "frame": "nowhere_frame.png", "plist": "nowhere.plist"}]}})",
                                                       "inline");
    ASSERT_TRUE(layout);
    EXPECT_NE(Helper::seekNodeByName(layout.root, "s"), nullptr);
    EXPECT_NE(Helper::seekWidgetByName(layout.root, "b"), nullptr);
    EXPECT_NE(Helper::seekNodeByName(layout.root, "p"), nullptr) << "a plain node stands in";
    EXPECT_NE(Helper::seekNodeByName(layout.root, "f"), nullptr);
    const LogCapture& log = ui.harness.log();
    EXPECT_TRUE(log.contains("engine: layout inline: image nowhere.png not found"));
    // This line has other words and no layout name, unlike the three around it, so a search of the
    // log for the layout's name will not find it.
    EXPECT_TRUE(log.contains("engine: widget image not found: nowhere_frame.png"));
    EXPECT_TRUE(log.contains("engine: layout inline: particles nowhere.plist not loaded"));
    EXPECT_TRUE(log.contains("engine: layout inline: sprite sheet nowhere.plist not loaded"));
}

// The key is misspelt on purpose. It costs a log line and not the load, and the node's name in the
// message helps to find the spot in a large file.
TEST_F(LayoutLoaderTest, UnknownKeysAreLogged) {
    LoadedLayout layout =
        LayoutLoader::loadFromString(R"({"root": {"name": "a", "postion": [1, 2]}})", "inline");
    ASSERT_TRUE(layout);
    EXPECT_TRUE(
        ui.harness.log().contains("engine: layout inline: root(\"a\"): unknown key \"postion\" ignored"));
}

TEST_F(LayoutLoaderTest, AFileWithoutATimelineStillGivesOne) {
    LoadedLayout layout = LayoutLoader::loadFromString(R"({"root": {}})", "inline");
    ASSERT_TRUE(layout);
    // A layout with no animation still hands back a timeline, so a caller can run and play it
    // without a special case.
    ASSERT_NE(layout.timeline, nullptr);
    layout.root->runAction(layout.timeline);
    // Plays frames 0 to 15 once. The 20 frames run below are enough to pass the end, where an
    // empty timeline has to stop like a full one.
    layout.timeline->gotoFrameAndPlay(0, 15, false);
    ui.scene->addChild(layout.root);
    ui.harness.frames(20);
    EXPECT_FALSE(layout.timeline->isPlaying());
}

}  // namespace
}  // namespace engine::ui
