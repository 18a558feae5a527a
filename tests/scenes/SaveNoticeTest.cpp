#include <sqlite3.h>

#include "MenuFixture.h"
#include "common/SaveNotice.h"
#include "economy/StoreEngine.h"
#include "engine/storage/Database.h"
#include "engine/text/Label.h"
#include "scenes/Market.h"
#include "scenes/MenuScene.h"
#include "scenes/PosterScene.h"
#include "scenes/WorldSelect.h"
#include "support/FaultVfs.h"

using engine::test::FaultVfs;

namespace {
// What the player reads: the notice's words, whatever lines the panel breaks them into.
std::string read(engine::Label* text) {
    std::string words = text->getString();
    for (char& c : words)
        if (c == '\n') c = ' ';
    return words;
}
}  // namespace

class SaveNoticeTest : public MenuTest {
protected:
    void SetUp() override {
        FaultVfs::install();
        h_.reopenDatabase();  // through the faulty layer from now on
        MenuTest::SetUp();
        SaveNotice::install(h_.game().save());
    }
    void TearDown() override {
        FaultVfs::reset();
        MenuTest::TearDown();
    }
};

TEST_F(SaveNoticeTest, AFullDiskIsToldOnceOnTheSceneOnScreenAndThePlayerKeepsWhatHeEarns) {
    start("menu");
    auto* menu = top<MenuScene>();
    ASSERT_NE(menu, nullptr);
    auto* store = &h_.game().store();

    FaultVfs::failWrites = SQLITE_FULL;
    EXPECT_TRUE(store->giveItem("coins", 40));
    EXPECT_TRUE(store->giveItem("coins", 2));
    EXPECT_EQ(store->getItem("coins"), 42);
    EXPECT_EQ(read(menu->getNotificationText()), "Progress cannot be saved: the storage is full.");
    EXPECT_TRUE(menu->getNotificationPanel()->isVisible());
    EXPECT_FALSE(engine::Database::getInstance().isSaving());

    // Space is freed: the next event writes everything earned meanwhile, and a relaunch has it.
    FaultVfs::reset();
    menu->getNotificationText()->setString("");
    EXPECT_TRUE(store->giveItem("gold", 3));
    EXPECT_TRUE(engine::Database::getInstance().isSaving());
    EXPECT_EQ(menu->getNotificationText()->getString(), "");
    h_.reopenDatabase();
    EXPECT_EQ(store->getItem("coins"), 42);
    EXPECT_EQ(store->getItem("gold"), 3);
}

TEST_F(SaveNoticeTest, ANoticeRaisedWithNoMenuOnScreenWaitsForTheNextOne) {
    FaultVfs::failWrites = SQLITE_IOERR_WRITE;
    EXPECT_TRUE(h_.game().store().giveItem("coins", 5));
    EXPECT_NE(SaveNotice::pending().find("Progress cannot be saved"), std::string::npos);
    start("menu");
    h_.frames(2);
    auto* menu = top<MenuScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(read(menu->getNotificationText()).find("Progress cannot be saved: the storage failed"),
              std::string::npos);
    EXPECT_TRUE(SaveNotice::pending().empty());
}

// A notice raised at launch comes up on the poster, which goes on to the menu by itself before the
// notice could be read there: the menu shows it again. One read in full is not shown again.
TEST_F(SaveNoticeTest, ANoticeItsSceneLeftBeforeItWasReadIsShownByTheNext) {
    const std::string notice = "Progress cannot be saved: the storage is full.";
    start("poster");
    auto* poster = top<PosterScene>();
    ASSERT_NE(poster, nullptr);
    FaultVfs::failWrites = SQLITE_FULL;
    EXPECT_TRUE(h_.game().store().giveItem("coins", 5));
    EXPECT_EQ(read(poster->getNotificationText()), notice);

    h_.seconds(4.0f);
    auto* menu = top<MenuScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(read(menu->getNotificationText()), notice);
    EXPECT_TRUE(SaveNotice::pending().empty());

    h_.seconds(5.5f);
    director()->pushScene(h_.game().scenes().create("worldselect"));
    h_.frames(2);
    auto* next = top<WorldSelect>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(read(next->getNotificationText()), "");
    EXPECT_TRUE(SaveNotice::pending().empty());
}

// A purchase that meets a full disk: its confirmation comes a quarter of a second after the notice
// and takes the panel from it; the notice comes back once the confirmation has had its time.
TEST_F(SaveNoticeTest, ANoticeAMessageTookThePanelFromComesBackAfterIt) {
    ASSERT_TRUE(h_.game().store().giveItem("coins", 200));
    start("menu");
    director()->pushScene(Market::createScene(h_.game(), MENU_SCENE));
    h_.frames(2);
    auto* market = top<Market>();
    ASSERT_NE(market, nullptr);
    FaultVfs::failWrites = SQLITE_FULL;
    tapAt(buttonIn("spearbg"));
    const std::string notice = read(market->getNotificationText());
    EXPECT_NE(notice.find("Progress cannot be saved"), std::string::npos) << notice;

    h_.seconds(0.3f);
    EXPECT_EQ(market->getNotificationText()->getString(), "Item purchased");
    h_.seconds(5.0f);
    EXPECT_EQ(read(market->getNotificationText()), notice);
    EXPECT_EQ(market->getNotificationText()->getColor(), DrelkoScene::kNoticeColour);
    EXPECT_FALSE(market->getNotificationTick()->isVisible());

    // Read this time: leaving the armoury hands nothing on.
    h_.seconds(5.5f);
    back();
    h_.frames(2);
    EXPECT_TRUE(SaveNotice::pending().empty());
    auto* menu = top<MenuScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(read(menu->getNotificationText()), notice);
}

// However long the reason, the notice is broken into lines that stay inside the panel's border.
TEST_F(SaveNoticeTest, ALongNoticeIsBrokenIntoLinesThatFitThePanel) {
    start("menu");
    auto* menu = top<MenuScene>();
    ASSERT_NE(menu, nullptr);
    const std::string notice =
        "Progress cannot be saved: the storage could not keep what was written (an input/output error).";
    menu->showNotification(notice);
    engine::Label* text = menu->getNotificationText();
    EXPECT_EQ(read(text), notice);
    EXPECT_NE(text->getString().find('\n'), std::string::npos);
    const float panel = menu->getNotificationPanel()->getContentSize().width;
    EXPECT_LE(text->getContentSize().width * text->getScaleX(), panel * 0.8f);
}
