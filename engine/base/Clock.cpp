/*
 * Tells the time from the system or from counted frames, depending on the mode last chosen.
 */
#include "engine/base/Clock.h"

namespace engine {
namespace {
bool gVirtual = false;
std::time_t gEpoch = 0;
std::uint64_t gFrames = 0;
}  // namespace

std::time_t Clock::nowSeconds() {
    // Whole seconds only: 125 frames add 2.
    if (gVirtual) return gEpoch + static_cast<std::time_t>(gFrames / kFramesPerSecond);
    return std::time(nullptr);
}

void Clock::useWallClock() {
    gVirtual = false;
    gFrames = 0;
}

void Clock::useVirtualClock(std::time_t epoch) {
    gVirtual = true;
    gEpoch = epoch;
    gFrames = 0;
}

void Clock::advanceFrame() {
    ++gFrames;
}

}  // namespace engine
