#pragma once

#include "engine/node/Action.h"

// The white flash of a figure that has just been hit: its skeleton lights up at once and fades
// back within a moment. Runs on a SkeletonAnimation; on any other node it does nothing.
class HitFlash : public engine::ActionInterval {
public:
    static HitFlash* create(float duration);

    void update(float progress) override;
    void stop() override;
    engine::Action* clone() const override;
};
