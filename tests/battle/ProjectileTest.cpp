#include "BattleFixture.h"
#include "battle/Weapon.h"
#include "economy/GameManager.h"

using engine::Vec2;

class Arrows : public BattleTest {};

TEST_F(Arrows, KindFollowsTheArrowUpgrade) {
    struct Case {
        int index;
        const char* picture;
        int damage;
    } cases[] = {{10, "arrow.png", 15},       {20, "arrowblue.png", 20},  {30, "arrowred.png", 25},
                 {40, "arrowpurple.png", 30}, {50, "arrowgreen.png", 35}, {60, "arrowblue.png", 40},
                 {70, "arrowred.png", 50},    {80, "arrow.png", 20},      {0, "arrow.png", 20}};
    for (const Case& c : cases) {
        auto* p = Projectile::create();
        p->initializeProjectile("arrow", c.index);
        EXPECT_EQ(p->getPictureFile(), c.picture) << c.index;
        EXPECT_EQ(p->getLifeSucker(), c.damage) << c.index;
        EXPECT_FLOAT_EQ(p->getSpeed(), 1);
        EXPECT_FLOAT_EQ(p->getPicture()->getScale(), 0.3f);
        EXPECT_TRUE(p->isIdle());
        EXPECT_FALSE(p->isVisible());
        EXPECT_EQ(p->getChildByName("arrow"), p->getPicture());
    }
}

TEST_F(Arrows, TheBattleArmsTenArrowsOfTheUpgradedKind) {
    for (int i = 0; i < 5; ++i) GameManager::Entities::upgrade("arrow");  // index 60
    start(1, 1, true, false);
    ASSERT_EQ(battle_->getProjectiles().size(), 10u);
    for (Projectile* p : battle_->getProjectiles()) {
        EXPECT_EQ(p->getPictureFile(), "arrowblue.png");
        EXPECT_EQ(p->getLifeSucker(), 40);
        EXPECT_EQ(p->getLocalZOrder(), 5);
    }
}

TEST_F(Arrows, OtherNamesLeaveTheArrowBare) {
    auto* p = Projectile::create();
    p->generator("spear", 10);
    EXPECT_TRUE(p->getPictureFile().empty());
    EXPECT_EQ(p->getLifeSucker(), 0);
}

TEST_F(Arrows, SpeedIsKeptInWholeSeconds) {
    auto* p = Projectile::create();
    p->setSpeed(1.9f);
    EXPECT_FLOAT_EQ(p->getSpeed(), 1);
    p->setSpeed(-2.7f);
    EXPECT_FLOAT_EQ(p->getSpeed(), -2);
}

TEST_F(Arrows, TheWeaponFiresTheFirstIdleArrowFromTheBow) {
    engine::Vector<Projectile> pool;
    for (int i = 0; i < 3; ++i) {
        auto* p = Projectile::create();
        p->initializeProjectile("arrow", 10);
        pool.pushBack(p);
    }
    Weapon weapon;
    EXPECT_EQ(weapon.fire(), nullptr) << "no pool yet";
    weapon.initializeWeapon(1, &pool);
    EXPECT_EQ(weapon.fire(), pool[0]);
    EXPECT_EQ(weapon.fire(), pool[1]);
    EXPECT_EQ(pool[1]->getPosition(), Vec2(0, 540));
    EXPECT_TRUE(pool[1]->isVisible());
    EXPECT_EQ(pool[1]->getOpacity(), 255);
    EXPECT_EQ(weapon.fire(), pool[2]);
    EXPECT_EQ(weapon.fire(), nullptr);
    pool[0]->impact();
    EXPECT_EQ(pool[0]->getPosition(), Vec2(500, -500));
    EXPECT_FALSE(pool[0]->isVisible());
    EXPECT_EQ(weapon.fire(), pool[0]);
}

TEST_F(Arrows, AnglesAreDegreesClockwiseInOneStepOfNormalising) {
    auto* p = Projectile::create();
    EXPECT_FLOAT_EQ(p->getAngleOfTwoVectors({0, 540}, {2020, 540}), 0);
    EXPECT_FLOAT_EQ(p->getAngleOfTwoVectors({0, 540}, {2020, 2560}), -45);
    EXPECT_FLOAT_EQ(p->getAngleOfTwoVectors({0, 540}, {2020, -1480}), 45);
    EXPECT_FLOAT_EQ(p->getAngleDifference(170, -170), -20);
    EXPECT_FLOAT_EQ(p->getAngleDifference(-170, 170), 20);
    EXPECT_FLOAT_EQ(p->getAngleDifference(180, 0), -180);
    EXPECT_FLOAT_EQ(p->getAngleDifference(540, 0), 180) << "one step only";
    p->setRotation(350);
    EXPECT_FLOAT_EQ(p->getCurrentAngle(), -10);
    p->setPosition(0, 540);
    p->rotateNodeToPoint({2020, 2560});
    EXPECT_FLOAT_EQ(p->getRotation(), -45);
    Weapon w;
    auto* n = engine::Node::create();
    n->setPosition(0, 540);
    w.rotateNodeToPoint(n, {2020, -1480});
    EXPECT_FLOAT_EQ(n->getRotation(), 45);
}

TEST_F(Arrows, TheBoxAroundThePositionDoesNotTurn) {
    auto* p = Projectile::create();
    p->initializeProjectile("arrow", 10);
    const engine::Size pic = p->getPicture()->getContentSize();
    p->setPosition(1000, 500);
    p->setRotation(-45);
    engine::Rect r = p->getRect();
    EXPECT_FLOAT_EQ(r.size.width, pic.width * 0.3f);
    EXPECT_FLOAT_EQ(r.size.height, pic.height * 0.3f);
    EXPECT_FLOAT_EQ(r.getMidX(), 1000);
    EXPECT_FLOAT_EQ(r.getMidY(), 500);
}
