/*
 * Plays the shooting half of a battle by tapping at enemies. Each step ages the records of earlier
 * shots, chooses the leftmost enemy that those shots will not finish, aims ahead of it and taps.
 * The shot is then recorded with its flight time and damage, which later choices subtract from the
 * enemy's life.
 */
#include "selfplay/AutoPlayer.h"

#include <algorithm>

#include "battle/DefenderMain.h"
#include "battle/Enemy.h"
#include "battle/Weapon.h"
#include "common/Util.h"
#include "engine/base/Clock.h"

using namespace engine;

namespace {
// Enemies still off the right edge cannot be reached: arrows are retired past x = 2000.
constexpr float kReachableX = 1880;
// Slack for an arrow that meets its enemy a little later than the straight sum says.
constexpr int kArrivalMarginFrames = 6;
constexpr float kFramesPerSecond = Clock::kFramesPerSecond;
}  // namespace

AutoPlayer::AutoPlayer(DefenderMain& battle) : battle_(battle) {}

Vec2 AutoPlayer::leadPoint(Vec2 bow, const Enemy& enemy) {
    const Rect body = enemy.getRect();
    const float y = body.getMidY();
    float x = enemy.getPositionX();
    if (enemy.getState() == Enemy::MOVING) {
        // The arrow's x grows by (2020 - bow.x) a second; the enemy's x falls by speed a frame.
        const float arrowSpeed = DefenderMain::kAimX - bow.x;
        const float enemySpeed = enemy.getSpeed() * kFramesPerSecond;
        // Both close the gap, so their speeds add. With bow.x = 20, an enemy at 1020 and 500 a
        // second, t = 1000 / 2500 = 0.4, and both are at x = 820 then.
        const float t = (x - bow.x) / (arrowSpeed + enemySpeed);
        x -= enemySpeed * t;
    }
    x = std::max(x, bow.x + 1);  // never straight up
    return {x, std::clamp(y, 0.0f, Util::screenSize().height)};
}

int AutoPlayer::flightFrames(Vec2 bow, Vec2 point) {
    const float share = (point.x - bow.x) / (DefenderMain::kAimX - bow.x);
    return static_cast<int>(share * kFramesPerSecond) + 1;
}

int AutoPlayer::damageOnTheWay(const Enemy* enemy) const {
    int sum = 0;
    // The target pointer is only compared, never followed, so a record may outlive its enemy.
    for (const Shot& s : shots_)
        if (s.target == enemy && s.framesLeft > 0) sum += s.damage;
    return sum;
}

Enemy* AutoPlayer::chooseTarget() const {
    Enemy* best = nullptr;
    auto consider = [&](Enemy* e) {
        if (!e) return;
        const int state = e->getState();
        // Relies on the enum's order: each state from MOVING to FREEZE counts as a target.
        if (state < Enemy::MOVING || state > Enemy::FREEZE) return;
        if (e->getPositionX() > kReachableX || e->getPositionY() < 0) return;
        if (e->getLifeMeter() - static_cast<float>(damageOnTheWay(e)) <= Enemy::kDyingLife) return;
        if (!best || e->getPositionX() < best->getPositionX()) best = e;
    };
    for (Enemy* e : battle_.getEnemies()) consider(e);
    if (battle_.isBossOut()) consider(battle_.getBoss());
    return best;
}

void AutoPlayer::step() {
    for (Shot& s : shots_)
        if (s.framesLeft > 0) --s.framesLeft;
    if (!battle_.isArmed() || battle_.isGameOver() || battle_.isPaused()) return;
    if (battle_.getFramesSinceShot() <= DefenderMain::kTapCadenceFrames) return;
    Enemy* target = chooseTarget();
    if (!target) return;

    const Vec2 bow = Weapon::bowPoint();
    const Vec2 aim = leadPoint(bow, *target);
    finger_.tap(aim);

    int damage = 0;
    // The last projectile listed sets the damage; with an empty list it stays 0 and reserves
    // nothing.
    for (Projectile* p : battle_.getProjectiles()) damage = p->getLifeSucker();
    for (Shot& s : shots_) {
        // A record at zero frames is free for reuse.
        if (s.framesLeft > 0) continue;
        s = Shot{target, flightFrames(bow, aim) + kArrivalMarginFrames, damage};
        break;
    }
}
