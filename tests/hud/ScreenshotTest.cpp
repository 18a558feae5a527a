/*
 * Drives battles to chosen moments and writes a picture of each, judging little by itself. Each
 * test starts a battle, places enemies or finger movements, lets a fixed number of frames pass and
 * then shoots, so the frame counts decide what a picture shows. Steps build on one another: a
 * dialog has to be answered before the battle behind it goes on.
 */
#include <cstdlib>

#include "HudFixture.h"
#include "hud/FlyingCoins.h"

// Pictures of the HUD, its dialogs and the tutorial, for looking at: written only when KOBAR_SHOTS
// names a folder.
class HudScreenshots : public HudTest {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once and the test body does not run, so the environment
        // variable is set whenever a test calls shot.
        if (!std::getenv("KOBAR_SHOTS")) GTEST_SKIP() << "set KOBAR_SHOTS to a folder to write them";
        HudTest::SetUp();
    }
    // A failed write ends only this helper, not the calling test, which goes on to its next
    // picture.
    void shot(const std::string& name, int width = 1920, int height = 1080) {
        ASSERT_TRUE(
            h_.screenshot(std::string(std::getenv("KOBAR_SHOTS")) + "/hud_" + name + ".png", width, height));
    }
};

TEST_F(HudScreenshots, TheFirstBattle) {
    start({.newPlayer = true, .waves = true});
    h_.frames(300);
    shot("start");
    h_.frames(130);
    shot("tutorial_shoot");
    ASSERT_TRUE(h_.tapNode("gotit_button"));
    h_.frames(440);
    shot("tutorial_drag");
    ASSERT_TRUE(h_.tapNode("gotit_button"));
    ASSERT_TRUE(h_.tapNode("pause_button"));
    shot("paused");
    ASSERT_TRUE(h_.tapNode("resume_button"));
    battle_->getWall()->setLifeMeter(62);
    battle_->gameOver(true);
    h_.frames(20);
    shot("victory");
}

TEST_F(HudScreenshots, TheFourthKingdom) {
    start({4, 4});
    // Slot 3 is the slowest to charge, so waiting for it leaves slot 2, dragged below, ready too.
    chargeTo(3, 3601);
    bringIn(0, {1300, 500});
    bringIn(1, {1400, 420});
    h_.finger().down(slotCentre(2));
    h_.finger().move({1000, 600});
    shot("dragging");
    h_.finger().up({1320, 470});
    h_.frames(12);
    shot("fireball");
    h_.frames(8);
    shot("explosion");
    hud_->incoming();
    h_.frames(60);
    shot("alert");
    hud_->showAdDialog();
    h_.frames(20);
    shot("continue_offer");
    ASSERT_TRUE(h_.tapNode("no_button"));
    h_.frames(20);
    shot("breach");
}

TEST_F(HudScreenshots, TheLightningStrikes) {
    start({4, 2});
    chargeTo(3, 3601);
    bringIn(0, {1250, 430});
    bringIn(1, {1420, 520});
    bringIn(2, {900, 300});
    h_.finger().down(slotCentre(3));
    h_.finger().move({1200, 500});
    h_.finger().up({1320, 460});
    h_.frames(3);
    shot("lightning", 1280, 720);
    h_.frames(12);
    shot("lightning_late", 1280, 720);
}

// One kill's cowries on their way to the purse while the next arrow strikes another enemy.
TEST_F(HudScreenshots, AHitFlashAndCoinsInFlight) {
    start({1, 3});
    h_.seconds(4);  // the loading sheet is gone
    Enemy* first = bringIn(0, {900, 470});
    Enemy* second = bringIn(1, {1300, 470});
    first->setLifeMeter(6);
    h_.tap({850, 560});
    h_.frames(15);
    h_.tap({1200, 560});
    // Counts the frames waited, so a strike that never comes fails the assertion below instead of
    // hanging the loop.
    int frames = 0;
    while (second->getSkeleton()->getFlash() < 0.8f && frames++ < 120) h_.frames(1);
    ASSERT_LT(frames, 120);
    EXPECT_GT(hud_->getFlyingCoins()->inFlight(), 0);
    shot("hit_and_coins", 1280, 720);
}
