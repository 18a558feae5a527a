#pragma once

#include "engine/node/Action.h"

// A short shudder of a node around where it stands: along x, narrowing to nothing, back in place at
// the end. Unlike the screen shake it draws no random numbers, so it leaves the battle's draws alone.
class Jolt : public engine::ActionInterval {
public:
    static Jolt* create(float duration, float strength);

    void startWithTarget(engine::Node* target) override;
    void update(float progress) override;
    void stop() override;
    engine::Action* clone() const override;

    float getStrength() const { return strength_; }

private:
    float strength_ = 0;
    float startX_ = 0;
};
