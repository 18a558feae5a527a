#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/Tuning.h"

// Reads a tuning file (docs/formats.md) and checks every value against its range. Every key must be
// there and no other: one fault refuses the whole file, with an error that names the key and says
// what it takes, so the game never plays half of a designer's change.
class TuningReader {
public:
    static constexpr const char* kDefaultPath = "tuning.json";
    static constexpr std::size_t kMaxBytes = 256 * 1024;
    static constexpr int kMaxDepth = 8;

    // The tuning in `text`, or nothing with the reason in `error`.
    static std::optional<Tuning> parse(std::string_view text, std::string& error);
    // The same for a file; a relative path is looked up among the resources. The error names the key,
    // not the file: the caller says which file it read.
    static std::optional<Tuning> read(const std::string& path, std::string& error);
};
