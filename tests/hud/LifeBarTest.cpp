#include <algorithm>
#include <cmath>

#include "HudFixture.h"
#include "engine/ui/ProgressTimer.h"

using engine::Rect;
using engine::Vec2;

namespace {

Rect onScreen(const engine::Node* n) {
    const engine::Size s = n->getContentSize();
    const Vec2 a = n->convertToWorldSpace({0, 0});
    const Vec2 b = n->convertToWorldSpace({s.width, s.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

class LifeBars : public HudTest {};

// A wounded enemy's bar shows just above its head where there is room, and under the HUD's top band,
// clear of every bar and counter in it, when the enemy walks the top lanes.
TEST_F(LifeBars, AWoundedEnemysBarStaysInSightUnderTheHud) {
    start({3, 4});  // the kingdom's three kinds and its big guy
    std::vector<const engine::Node*> band;
    for (const engine::Node* n : hud_->getHudNode()->getChildren())
        if (n->isVisible() && n->getBoundingBox().getMaxY() >= 1080 * 0.9f) band.push_back(n);
    ASSERT_GE(band.size(), 4u);
    EXPECT_LT(hud_->fieldTop(), 1000);

    struct Case {
        const char* what;
        Enemy* enemy;
    } kinds[] = {{"short", battle_->getEnemies()[0]},
                 {"tall", battle_->getEnemies()[5]},
                 {"broad", battle_->getEnemies()[10]},
                 {"big guy", battle_->getBigGuy()}};
    for (const Case& c : kinds) {
        ASSERT_NE(c.enemy, nullptr) << c.what;
        for (float lane : {0.2f, 0.4f, 0.6f, 0.7f}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(lane));
            c.enemy->setPosition(1400, 1080 * lane);
            c.enemy->recycle();
            c.enemy->hit(1);
            const engine::ProgressTimer* bar = c.enemy->getLifeBar();
            EXPECT_EQ(bar->getOpacity(), 255);
            const Rect box = onScreen(bar);
            for (const engine::Node* n : band)
                EXPECT_FALSE(box.intersectsRect(n->getBoundingBox())) << n->getName();
            const float head = c.enemy->getRect().size.height;
            if (c.enemy->getPositionY() + head + 5 + box.size.height < hud_->fieldTop())
                EXPECT_FLOAT_EQ(bar->getPositionY(), head + 5) << "room above the head";
            else
                EXPECT_GT(box.getMinY(), c.enemy->getPositionY()) << "still over the body";
            c.enemy->hide(0);
        }
    }
}

}  // namespace
