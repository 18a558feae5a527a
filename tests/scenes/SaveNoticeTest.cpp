#include <sqlite3.h>

#include "MenuFixture.h"
#include "common/SaveNotice.h"
#include "economy/StoreEngine.h"
#include "engine/storage/Database.h"
#include "engine/text/Label.h"
#include "scenes/MenuScene.h"
#include "support/FaultVfs.h"

using engine::test::FaultVfs;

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
    EXPECT_EQ(menu->getNotificationText()->getString(), "Progress cannot be saved: the storage is full.");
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
    EXPECT_NE(menu->getNotificationText()->getString().find("Progress cannot be saved: the storage failed"),
              std::string::npos);
    EXPECT_TRUE(SaveNotice::pending().empty());
}
