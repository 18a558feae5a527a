#include <cstdlib>

#include "BattleFixture.h"
#include "battle/Wall.h"
#include "common/Util.h"

// Pictures of the battle's progress, its pause panel and its two end dialogs, for the docs: written
// only when KOBAR_SHOTS names a folder (scripts/docs-pictures).
class BattleScreenshots : public BattleTest {
protected:
    void SetUp() override {
        if (!std::getenv("KOBAR_SHOTS")) GTEST_SKIP() << "set KOBAR_SHOTS to a folder to write them";
        BattleTest::SetUp();
    }
    void shot(const std::string& name) {
        ASSERT_TRUE(h_.screenshot(std::string(std::getenv("KOBAR_SHOTS")) + "/" + name + ".png", 1280, 720));
    }
    GameHUD* hud() { return dynamic_cast<GameHUD*>(Util::hudLayer()); }
};

TEST_F(BattleScreenshots, TheProgressThePausePanelAndTheEndDialogs) {
    start(2, 4);
    h_.seconds(16);  // the first waves come in
    battle_->setWeightRemaining(battle_->getLevelData()->getLevelDifficulty() * 0.4f);
    h_.frames(2);
    shot("battle-progress");
    hud()->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    h_.frames(12);
    shot("pause-panel");
    hud()->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    battle_->getWall()->setLifeMeter(battle_->getWall()->getFullLife() * 0.58f);
    battle_->gameOver(true);
    h_.frames(20);
    shot("victory-summary");

    engine::Director::getInstance()->reset();
    start(2, 4);
    h_.seconds(10);
    battle_->getWall()->setLifeMeter(0);
    h_.frames(1);  // the wall breaks
    h_.frames(20);
    shot("breach-try-again");
}
