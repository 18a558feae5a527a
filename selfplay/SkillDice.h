#pragma once

#include <cstdint>

// The simulated player's randomness, all of it from one seed, so a run played again with the same
// seed makes the same taps. Its own generator and its own normal draw: the game's srand48 stream is
// the battle's, and the standard library's distributions differ between implementations.
class SkillDice {
public:
    explicit SkillDice(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Standard normal (mean 0, deviation 1).
    double normal();

    // A seed for the n-th thing made from `seed` (runs, levels, profiles), well apart from the others.
    static std::uint64_t mix(std::uint64_t seed, std::uint64_t n);

private:
    std::uint64_t state_;
    bool hasSpare_ = false;
    double spare_ = 0;
};
