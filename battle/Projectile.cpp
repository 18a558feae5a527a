/*
 * Gives an arrow the picture and damage of its upgrade index, turns it, flies it to a point, and
 * hides and parks it on impact. The flight and fade actions are made once in init and replayed, so
 * one projectile serves many shots: recycle and flyTo begin a shot, impact ends it.
 */
#include "battle/Projectile.h"

#include <cmath>

#include "common/Tuning.h"
#include "engine/action/ActionReplay.h"

using namespace engine;

namespace {
constexpr float kRadiansToDegrees = 57.29578f;
}

bool Projectile::init() {
    if (!Node::init()) return false;
    // The node's opacity reaches the picture, so the fade on retirement shows on it.
    setCascadeOpacityEnabled(true);
    flight_ = MoveTo::create(kFlightSeconds, Vec2{});
    fade_ = FadeOut::create(0.5f);
    return flight_ && fade_;
}

void Projectile::initializeProjectile(const std::string& name, int upgradeIndex) {
    // Comes first, because the sprite below is built from the picture file and scale it sets.
    generator(name, upgradeIndex);
    state_ = PROJECTILE_IDLE;
    setVisible(false);
    picture_ = Sprite::create();
    if (!pictureFile_.empty()) picture_->setTexture(pictureFile_);
    picture_->setScale(scale_);
    addChild(picture_.get(), 1, "arrow");
}

void Projectile::generator(const std::string& name, int upgradeIndex) {
    if (name != "arrow") return;
    const char* picture = kOtherPicture;
    for (const Kind& k : kKinds)
        if (k.upgradeIndex == upgradeIndex) picture = k.picture;
    const auto& damage = Tuning::current().arrowDamage;
    const int r = Tuning::rung(upgradeIndex);
    // An index off the ladder gets the top rung's damage, and one missing from kKinds keeps
    // kOtherPicture.
    setParameters(picture, damage[static_cast<std::size_t>(r >= 0 ? r : Tuning::kRungs - 1)], kScale,
                  kFlightSeconds);
}

void Projectile::setParameters(const std::string& pictureFile, int lifeSucker, float scale, float speed) {
    pictureFile_ = pictureFile;
    lifeSucker_ = lifeSucker;
    scale_ = scale;
    setSpeed(speed);
}

void Projectile::recycle() {
    state_ = PROJECTILE_FLYING;
    setVisible(true);
    // The fade that impact starts ends at opacity 0, so the next shot has to restore it.
    setOpacity(255);
}

void Projectile::impact() {
    state_ = PROJECTILE_IDLE;
    setVisible(false);
    replayAction(this, fade_.get());
    setPosition(kParked);
}

// The scaled picture's box centred on the node; rotation is not taken into account.
Rect Projectile::getRect() const {
    Size c = picture_ ? picture_->getContentSize() : Size{};
    Vec2 p = getPosition();
    return {p.x - c.width * scale_ * 0.5f, p.y - c.height * scale_ * 0.5f, c.width * scale_,
            c.height * scale_};
}

float Projectile::angleOfTwoVectors(Vec2 a, Vec2 b) {
    Vec2 d = b - a;
    // Negated, so a point straight above gives -90, not 90.
    return -std::atan2(d.y, d.x) * kRadiansToDegrees;
}

float Projectile::normaliseAngle(float v) {
    // One step only, as the rotations here never stray further.
    if (v >= 180) return v - 360;
    if (v < -180) return v + 360;
    return v;
}

float Projectile::getAngleOfTwoVectors(Vec2 a, Vec2 b) const {
    return angleOfTwoVectors(a, b);
}

float Projectile::getCurrentAngle() const {
    return normaliseAngle(getRotation());
}

float Projectile::getAngleDifference(float a, float b) const {
    return normaliseAngle(a - b);
}

void Projectile::rotateNodeToPoint(Vec2 target) {
    float angle = getAngleOfTwoVectors(getPosition(), target);
    float current = getCurrentAngle();
    // Turns the short way round: from 170 to -170 the difference -340 becomes 20, and the rotation
    // is set to 190.
    setRotation(current + getAngleDifference(angle, current));
}

void Projectile::rotateToPosition(Vec2 target) {
    Vec2 d = getPosition() - target;
    float angle = -(std::atan2(d.y, d.x) * kRadiansToDegrees) - 90;
    float last = lastAngle_;
    if (angle < -180 && last > 0)
        setRotation((angle + 360) - last);
    else if (angle > 0 && last < -180)
        setRotation(angle - (last + 360));
    else
        setRotation(angle - last);
    lastAngle_ = angle;
}

void Projectile::flyTo(Vec2 target) {
    // The speed is the flight's duration in seconds, so a larger value makes a slower arrow, and
    // the distance does not change the time.
    flight_->init(getSpeed(), target);
    replayAction(this, flight_.get());
}
