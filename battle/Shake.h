#pragma once

#include "engine/node/Action.h"

// Shakes its target for a while: every tick the target jumps to a fresh random point within the
// strengths (an absolute place, meant for the battle layer at the origin), and goes back to where
// it was when the shake stops. Shakes that overlap on one target share the place the first of them
// found, so however they overlap the last one to stop leaves the target at rest.
class Shake : public engine::ActionInterval {
public:
    ~Shake() override;
    static Shake* actionWithDuration(float duration, float strength);
    static Shake* actionWithDuration(float duration, float strengthX, float strengthY);
    bool initWithDuration(float duration, float strengthX, float strengthY);

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(float progress) override;
    engine::Action* clone() const override;

    // Uniform in [a, b), from lrand48 without reseeding.
    static float fgRangeRand(float a, float b);

    // How much of its strength every shake moves its target by: 1, or 0 for a player who asked for
    // reduced motion.
    static void setShare(float share) { share_ = share; }
    static float getShare() { return share_; }

    float getStrengthX() const { return strengthX_; }
    float getStrengthY() const { return strengthY_; }

private:
    void leaveRunning();

    float startX_ = 0, startY_ = 0;
    float strengthX_ = 0, strengthY_ = 0;
    // The shakes running now, linked through themselves: a shake that starts over another one
    // must not take the displaced place for its home.
    static inline Shake* firstRunning_ = nullptr;
    static inline float share_ = 1;
    Shake* nextRunning_ = nullptr;
    bool running_ = false;
};
