/*
 * Covers arrows from the upgrade that decides their kind to the pool they are fired from, the
 * angles they turn by and the box they hit with. Most tests build arrows directly and need no
 * battle. Firing takes an idle arrow out of the pool and an impact makes it idle again, so the two
 * together keep the pool going. Turning remembers the last computed angle, so its result depends
 * on the calls made before.
 */
#include "BattleFixture.h"
#include "battle/Weapon.h"
#include "economy/GameManager.h"

using engine::Vec2;

class Arrows : public BattleTest {};

TEST_F(Arrows, KindFollowsTheArrowUpgrade) {
    // Damage grows by 5 per step from 15 at index 10 to 40 at index 60, then jumps to 50 at 70.
    // Unlisted indices such as 0 and 80 get the plain picture with 20, so they are not the same as
    // index 10.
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
    // The index starts at 10 and each upgrade adds 10. The upgrades come before the start because
    // the arrows are built for the battle there.
    for (int i = 0; i < 5; ++i) h_.game().upgrades().upgrade("arrow");  // index 60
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
    // An unknown name is not an error: the arrow simply gets no picture file and does no damage.
    p->generator("spear", 10);
    EXPECT_TRUE(p->getPictureFile().empty());
    EXPECT_EQ(p->getLifeSucker(), 0);
}

TEST_F(Arrows, SpeedIsKeptInWholeSeconds) {
    auto* p = Projectile::create();
    p->setSpeed(1.9f);
    // The fraction is cut off towards zero, not rounded down: 1.9 becomes 1 and -2.7 becomes -2,
    // not -3.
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
    // The first arrow is still in flight, so the search passes over it and takes the next.
    EXPECT_EQ(weapon.fire(), pool[1]);
    EXPECT_EQ(pool[1]->getPosition(), Vec2(0, 540));
    EXPECT_TRUE(pool[1]->isVisible());
    EXPECT_EQ(pool[1]->getOpacity(), 255);
    EXPECT_EQ(weapon.fire(), pool[2]);
    // With all three in flight there is nothing to fire; the caller gets null and no arrow is
    // taken back early.
    EXPECT_EQ(weapon.fire(), nullptr);
    // An impact hides the arrow, moves it below the screen and makes it idle, so the next shot
    // finds it first again.
    pool[0]->impact();
    EXPECT_EQ(pool[0]->getPosition(), Vec2(500, -500));
    EXPECT_FALSE(pool[0]->isVisible());
    EXPECT_EQ(weapon.fire(), pool[0]);
}

TEST_F(Arrows, AnglesAreDegreesClockwiseInOneStepOfNormalising) {
    auto* p = Projectile::create();
    EXPECT_FLOAT_EQ(p->getAngleOfTwoVectors({0, 540}, {2020, 540}), 0);
    // The target lies up and to the right at 45 degrees; clockwise counting makes upward turns
    // negative.
    EXPECT_FLOAT_EQ(p->getAngleOfTwoVectors({0, 540}, {2020, 2560}), -45);
    EXPECT_FLOAT_EQ(p->getAngleOfTwoVectors({0, 540}, {2020, -1480}), 45);
    // 170 - (-170) is 340, and taking off 360 gives -20, the short way round.
    EXPECT_FLOAT_EQ(p->getAngleDifference(170, -170), -20);
    EXPECT_FLOAT_EQ(p->getAngleDifference(-170, 170), 20);
    // Exactly 180 is brought round to -180, so the upper limit itself is excluded.
    EXPECT_FLOAT_EQ(p->getAngleDifference(180, 0), -180);
    // 540 - 360 = 180 is left as it is; a second step would have made it -180.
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

// rotateToPosition takes a picture pointing up at rotation 0: straight up is 0, left -90, down
// -180, right -270; its angle runs from -270 to 90 and the rotation it sets is the turn from the
// last angle it computed, brought across the wrap where the two lie on either side of it.
TEST_F(Arrows, RotateToPositionTurnsFromAFreshArrowByQuadrant) {
    const Vec2 at{500, 500};
    // Due right gives -270 and not 90, while up and right gives 45: positive angles occur only
    // strictly between up and right. A new arrow per case matters, as a used one would turn from
    // its last angle.
    struct Case {
        Vec2 offset;  // of the target from the arrow
        float rotation;
    } cases[] = {
        {{0, 100}, 0},         {{-100, 0}, -90},         {{0, -100}, -180},    {{100, 0}, -270},
        {{100, 100}, 45},      {{-100, 100}, -45},       {{-100, -100}, -135}, {{100, -100}, -225},
        {{100, 173.205f}, 30}, {{173.205f, -100}, -240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
        auto* p = Projectile::create();
        p->setPosition(at);
        p->rotateToPosition(at + c.offset);
        EXPECT_NEAR(p->getRotation(), c.rotation, 1e-3);
    }
}

TEST_F(Arrows, RotateToPositionWrapsOnlyAcrossMinus180) {
    const Vec2 at{500, 500};
    const Vec2 upRight{100, 100}, upLeft{-100, 100}, up{0, 100}, down{0, -100}, downRight{100, -100},
        left{-100, 0};
    // Worked through for the first case: up-right leaves 45 as the last angle, down-right is -225
    // and becomes 135, and the rotation set is 135 - 45 = 90. In the reverse order the last angle
    // becomes 135 instead, giving 45 - 135 = -90.
    struct Case {
        const char* what;
        Vec2 first, then;  // the first turn sets the last angle
        float rotation;    // after the second
    } cases[] = {
        {"below -180 after a positive angle: +360", upRight, downRight, (-225 + 360) - 45},
        {"above 0 after one below -180: the last +360", downRight, upRight, 45 - (-225 + 360)},
        {"below -180 after a negative angle: as it is", upLeft, downRight, -225 - (-45)},
        {"-180 itself does not wrap", upRight, down, -180 - 45},
        {"0 itself does not wrap", downRight, up, 0 - (-225)},
        {"after the up of a fresh arrow, 0 is not positive", up, downRight, -225},
        {"both sides of 0, far from the wrap", upRight, left, -90 - 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* p = Projectile::create();
        p->setPosition(at);
        p->rotateToPosition(at + c.first);
        p->rotateToPosition(at + c.then);
        EXPECT_NEAR(p->getRotation(), c.rotation, 1e-3);
    }
}

TEST_F(Arrows, TheBoxAroundThePositionDoesNotTurn) {
    auto* p = Projectile::create();
    p->initializeProjectile("arrow", 10);
    const engine::Size pic = p->getPicture()->getContentSize();
    p->setPosition(1000, 500);
    p->setRotation(-45);
    // Despite the 45 degree turn, the box keeps the picture's own width and height at scale 0.3
    // and stays centred on the position, so hits do not depend on the arrow's direction.
    engine::Rect r = p->getRect();
    EXPECT_FLOAT_EQ(r.size.width, pic.width * 0.3f);
    EXPECT_FLOAT_EQ(r.size.height, pic.height * 0.3f);
    EXPECT_FLOAT_EQ(r.getMidX(), 1000);
    EXPECT_FLOAT_EQ(r.getMidY(), 500);
}
