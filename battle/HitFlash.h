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

    // Off for a player who asked for no flashes: the action still runs its time, and shows nothing.
    static void setEnabled(bool enabled) { enabled_ = enabled; }
    static bool isEnabled() { return enabled_; }

private:
    static inline bool enabled_ = true;
};
