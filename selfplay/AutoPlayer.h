#pragma once

#include <array>

#include "engine/base/Geometry.h"
#include "selfplay/Finger.h"

class DefenderMain;
class Enemy;

// The battle playing itself, as a good player would: it taps, within the tap cadence, at the
// enemy nearest the wall, leading the shot so the arrow meets it, and does not waste arrows on
// an enemy that the arrows already on their way will kill. For demos and end-to-end runs. It only
// reads the battle; it plays it by touches.
class AutoPlayer {
public:
    explicit AutoPlayer(DefenderMain& battle);
    // Once a frame.
    void step();

    // Where to aim so that an arrow from `bow` meets `enemy` (its body's middle): the arrows cross
    // to x = 2020 in one second, and a walking enemy comes on meanwhile.
    static engine::Vec2 leadPoint(engine::Vec2 bow, const Enemy& enemy);
    // Frames an arrow from `bow` needs to reach the point.
    static int flightFrames(engine::Vec2 bow, engine::Vec2 point);

private:
    Enemy* chooseTarget() const;
    int damageOnTheWay(const Enemy* enemy) const;

    struct Shot {
        const Enemy* target = nullptr;
        int framesLeft = 0;
        int damage = 0;
    };
    DefenderMain& battle_;
    Finger finger_;
    std::array<Shot, 16> shots_{};
};
