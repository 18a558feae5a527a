/*
 * Drives a skeleton's flash level from 1 down to 0 over the action's time, and clears it when the
 * action stops.
 */
#include "battle/HitFlash.h"

#include <new>

#include "engine/skeleton/SkeletonAnimation.h"

using namespace engine;

HitFlash* HitFlash::create(float duration) {
    auto* flash = new (std::nothrow) HitFlash();
    if (flash && flash->initWithDuration(duration)) {
        flash->autorelease();
        return flash;
    }
    delete flash;
    return nullptr;
}

void HitFlash::update(float progress) {
    if (!enabled_) return;
    if (auto* skeleton = dynamic_cast<SkeletonAnimation*>(target_)) skeleton->setFlash(1 - progress);
}

// Clears the level even with flashes disabled, so an action cut short midway leaves no skeleton
// partly lit.
void HitFlash::stop() {
    if (auto* skeleton = dynamic_cast<SkeletonAnimation*>(target_)) skeleton->setFlash(0);
    ActionInterval::stop();
}

Action* HitFlash::clone() const {
    return create(duration_);
}
