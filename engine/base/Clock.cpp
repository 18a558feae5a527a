#include "engine/base/Clock.h"

#include <chrono>

namespace engine {
namespace {
bool gVirtual = false;
std::time_t gEpoch = 0;
std::uint64_t gFrames = 0;
}  // namespace

std::time_t Clock::nowSeconds() {
    if (gVirtual) return gEpoch + static_cast<std::time_t>(gFrames / kFramesPerSecond);
    return std::time(nullptr);
}

double Clock::nowPrecise() {
    if (gVirtual) return static_cast<double>(gEpoch) + static_cast<double>(gFrames) / kFramesPerSecond;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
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

bool Clock::isVirtual() {
    return gVirtual;
}
void Clock::advanceFrame() {
    ++gFrames;
}
std::uint64_t Clock::frames() {
    return gFrames;
}

}  // namespace engine
