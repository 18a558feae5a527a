#pragma once

#include <string>

#include "services/levels/World.h"

namespace levels {

// A world that is played: started when its battle begins (and again after a pause), ended with
// whether it was won. A won level stays completed across launches.
class Level : public World {
public:
    enum class State { Idle, Running, Paused, Ended };

    static Level* create(const std::string& id);

    void start();
    void pause();
    // With true the level becomes completed; with false its completion is left as it was.
    void end(bool completed);
    State getState() const { return state_; }

    Level* asLevel() override { return this; }

private:
    template <class T, class... Args>
    friend T* engine::createRef(Args&&...);
    Level() = default;

    State state_ = State::Idle;
};

}  // namespace levels
