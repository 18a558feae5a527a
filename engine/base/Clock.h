#pragma once

#include <cstdint>
#include <ctime>

namespace engine {

// "The current time in whole seconds" for reseeding the game's random draws. On the desktop it is
// the wall clock; headless it starts at a fixed epoch and advances 1/60 s per frame, so a headless
// run replays bit for bit.
class Clock {
public:
    static constexpr int kFramesPerSecond = 60;

    static std::time_t nowSeconds();

    static void useWallClock();
    static void useVirtualClock(std::time_t epoch);
    static void advanceFrame();  // called once per frame by the main loop
};

}  // namespace engine
