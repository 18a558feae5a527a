/*
 * Moves a node to a random point on each update and puts it back on stop. Running shakes form one
 * static linked list, which startWithTarget joins and stop or the destructor leaves; a newcomer
 * copies its resting place from a shake listed for the same target.
 */
#include "battle/Shake.h"

#include <cstdlib>
#include <new>

#include "engine/node/Node.h"

using namespace engine;

Shake* Shake::actionWithDuration(float duration, float strength) {
    return actionWithDuration(duration, strength, strength);
}

Shake* Shake::actionWithDuration(float duration, float strengthX, float strengthY) {
    auto* shake = new (std::nothrow) Shake();
    if (shake && shake->initWithDuration(duration, strengthX, strengthY)) {
        shake->autorelease();
        return shake;
    }
    delete shake;
    return nullptr;
}

bool Shake::initWithDuration(float duration, float strengthX, float strengthY) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    return true;
}

Shake::~Shake() {
    // The list holds bare pointers, so a destroyed shake must not stay in it.
    leaveRunning();
}

void Shake::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Unlinked before linking again: a restarted shake still at the head would point to itself,
    // and a later walk could never end.
    leaveRunning();
    startX_ = target->getPositionX();
    startY_ = target->getPositionY();
    // The first match will do, as listed shakes on one target hold the same place.
    for (Shake* other = firstRunning_; other; other = other->nextRunning_) {
        if (other->target_ != target) continue;
        startX_ = other->startX_;
        startY_ = other->startY_;
        break;
    }
    nextRunning_ = firstRunning_;
    firstRunning_ = this;
    running_ = true;
}

void Shake::stop() {
    leaveRunning();
    if (target_) target_->setPosition(startX_, startY_);
    ActionInterval::stop();
}

void Shake::leaveRunning() {
    if (!running_) return;
    for (Shake** link = &firstRunning_; *link; link = &(*link)->nextRunning_) {
        if (*link != this) continue;
        *link = nextRunning_;
        break;
    }
    nextRunning_ = nullptr;
    running_ = false;
}

void Shake::update(float) {
    if (!target_) return;
    // The draws are made whatever the share, so a battle plays the same with the shaking off.
    const float x = fgRangeRand(-strengthX_, strengthX_), y = fgRangeRand(-strengthY_, strengthY_);
    target_->setPosition(x * share_, y * share_);
}

Action* Shake::clone() const {
    return actionWithDuration(duration_, strengthX_, strengthY_);
}

float Shake::fgRangeRand(float a, float b) {
    // Brings a draw of 0 to 2^31 - 1 below 1: between -4 and 4, a draw of 2^30 gives 0.5 * 8 - 4 =
    // 0.
    constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;
    return static_cast<float>(static_cast<double>(lrand48()) * kTwoToMinus31 * (b - a) + a);
}
