#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Vector.h"

namespace engine {
class Node;
}
class Projectile;

// Picks the arrow to fire: the first idle one of the battle's pool, placed at the bow.
class Weapon {
public:
    Weapon() = default;

    // The pool is the battle's and outlives the weapon's use of it. The number is not used.
    void initializeWeapon(int, engine::Vector<Projectile>* pool) { pool_ = pool; }
    // Null when every arrow is in flight.
    Projectile* fire();
    void fireMore() {}
    // Where the bow stands and every arrow starts: the left edge, half-way up the screen.
    static engine::Vec2 bowPoint();

    float getAngleOfTwoVectors(engine::Vec2 a, engine::Vec2 b) const;
    float getAngleDifference(float a, float b) const;
    float getCurrentAngle(const engine::Node* node) const;
    void rotateNodeToPoint(engine::Node* node, engine::Vec2 target) const;

private:
    engine::Vector<Projectile>* pool_ = nullptr;
};
