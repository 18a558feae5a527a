#include "selfplay/SkillDice.h"

#include <cmath>

std::uint64_t SkillDice::next() {
    // splitmix64: small, fast, and every seed (zero too) gives a full-period stream.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double SkillDice::uniform() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double SkillDice::normal() {
    if (hasSpare_) {
        hasSpare_ = false;
        return spare_;
    }
    // Box-Muller, with 1 - u so the logarithm never sees zero.
    const double r = std::sqrt(-2.0 * std::log(1.0 - uniform()));
    const double a = 2.0 * M_PI * uniform();
    spare_ = r * std::sin(a);
    hasSpare_ = true;
    return r * std::cos(a);
}

std::uint64_t SkillDice::mix(std::uint64_t seed, std::uint64_t n) {
    SkillDice d(seed ^ (n * 0xd1b54a32d192ed03ull));
    return d.next();
}
