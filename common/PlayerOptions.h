#pragma once

#include <array>

namespace engine {
class SettingsStore;
}

// The options a player may ask for in the settings, each kept in the save and off by default, so
// the game is as designed unless someone needs it otherwise: larger text, reduced motion (no
// shaking, no flashes), cues that do not rely on colour alone, captions for the sounds that carry
// meaning, and an assist mode (slower enemies, stronger arrows) that the balance report can play.
struct PlayerOptions {
    static constexpr const char* kTextSizeKey = "text_size";            // int, percent
    static constexpr const char* kReducedMotionKey = "reduced_motion";  // bool
    static constexpr const char* kCuesKey = "cues_beyond_colour";       // bool
    static constexpr const char* kCaptionsKey = "captions";             // bool
    static constexpr const char* kAssistKey = "assist_enemy_speed";     // int, percent; 100 is off

    static constexpr std::array<int, 3> kTextSizes = {100, 125, 150};
    static constexpr std::array<int, 4> kAssistSpeeds = {100, 90, 75, 50};
    static constexpr int kSlowestAssist = 50;

    int textPercent = 100;
    bool reducedMotion = false;
    bool cues = false;
    bool captions = false;
    int assistPercent = 100;  // the enemies' pace, 50 to 100

    bool assist() const { return assistPercent < 100; }
    float textScale() const { return static_cast<float>(textPercent) / 100.0f; }

    // As the save holds them; a stored value out of range is read as the nearest allowed, with a
    // log line.
    static PlayerOptions read(engine::SettingsStore& settings);
    // The next of a list of choices, round to the first; the first for a value not in it.
    template <std::size_t N>
    static int next(const std::array<int, N>& choices, int value) {
        for (std::size_t i = 0; i < N; ++i)
            if (choices[i] == value) return choices[(i + 1) % N];
        return choices[0];
    }
};
