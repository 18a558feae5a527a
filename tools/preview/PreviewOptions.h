#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace preview {

// What the command line asked for. An option left out stays empty, so each kind of input can
// tell "not given" from a value and refuse options that mean nothing for it.
struct PreviewOptions {
    std::string input;
    std::string output;
    std::optional<int> frame;
    std::optional<std::string> animation;
    std::optional<float> time;
    std::optional<std::string> skin;
    std::optional<float> scale;
    std::optional<std::string> text;
    std::optional<int> width, height;  // --size, both or neither
    std::optional<engine::Color3B> background;
    std::optional<std::string> resources;
    bool help = false;

    // Names of the options given (as typed, "--frame"), in order, for the per-kind checks.
    std::vector<std::string> given;
    bool has(const std::string& name) const;
};

// Longest simulated time: a preview is a moment of an effect, not a benchmark.
constexpr float kMaxTime = 600;
constexpr int kMaxFrame = 1000000;
constexpr int kMaxSide = 16384;

const char* usageLine();

// Reads argv. False with a one-line reason (no trailing newline) on an unknown option, a missing
// value, a bad number or a missing INPUT or OUT.png.
bool parseOptions(const std::vector<std::string>& args, PreviewOptions& out, std::string& error);

}  // namespace preview
