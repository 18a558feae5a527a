/*
 * Swings a node's x around the value it had at the start, along a sine whose reach shrinks
 * steadily to zero, and restores that x on stop.
 */
#include "battle/Jolt.h"

#include <cmath>
#include <new>

#include "engine/node/Node.h"

using namespace engine;

Jolt* Jolt::create(float duration, float strength) {
    auto* jolt = new (std::nothrow) Jolt();
    if (jolt && jolt->initWithDuration(duration)) {
        jolt->strength_ = strength;
        jolt->autorelease();
        return jolt;
    }
    delete jolt;
    return nullptr;
}

void Jolt::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getPositionX();
}

void Jolt::update(float progress) {
    if (!target_) return;
    // Three swings each way, each smaller than the last.
    constexpr float kSwings = 3;
    // With strength 10, a twelfth of the way through the sine peaks and the offset is about 9.2.
    const float offset = strength_ * (1 - progress) * std::sin(progress * kSwings * 2 * kPi);
    target_->setPositionX(startX_ + offset);
}

void Jolt::stop() {
    if (target_) target_->setPositionX(startX_);
    ActionInterval::stop();
}

Action* Jolt::clone() const {
    return create(duration_, strength_);
}
