/*
 * Hands out arrows from a pool it only points to and turns nodes towards a point with Projectile's
 * angle maths.
 */
#include "battle/Weapon.h"

#include "battle/Projectile.h"
#include "common/Util.h"

using namespace engine;

Vec2 Weapon::bowPoint() {
    return {0, Util::screenSize().height * 0.5f};
}

Projectile* Weapon::fire() {
    if (!pool_) return nullptr;
    for (Projectile* p : *pool_) {
        if (!p->isIdle()) continue;
        p->setPosition(bowPoint());
        // Takes the arrow out of idle, so the next call passes over it and picks another until it
        // is idle again.
        p->recycle();
        return p;
    }
    return nullptr;
}

float Weapon::getAngleOfTwoVectors(Vec2 a, Vec2 b) const {
    return Projectile::angleOfTwoVectors(a, b);
}

float Weapon::getAngleDifference(float a, float b) const {
    return Projectile::normaliseAngle(a - b);
}

float Weapon::getCurrentAngle(const Node* node) const {
    return node ? Projectile::normaliseAngle(node->getRotation()) : 0;
}

void Weapon::rotateNodeToPoint(Node* node, Vec2 target) const {
    if (!node) return;
    float angle = getAngleOfTwoVectors(node->getPosition(), target);
    float current = getCurrentAngle(node);
    // Adds the normalised difference, so the node turns by at most 180 degrees.
    node->setRotation(current + getAngleDifference(angle, current));
}
