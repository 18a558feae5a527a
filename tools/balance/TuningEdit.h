#pragma once

#include <optional>
#include <string>
#include <vector>

namespace balance {

// One value of a tuning file changed from the command line (`--set key=value`). The key names the
// place as the tuning's own errors do: members joined by dots, list elements by [i] from 0
// ("enemies.13.life", "levelWeights.Nri[3]").
struct TuningChange {
    std::string key;
    std::string value;
    std::string text() const { return key + "=" + value; }
};

// "key=value"; nothing with the reason for a text that is not one.
std::optional<TuningChange> parseTuningChange(const std::string& text, std::string& error);

// The tuning file's text with each change made in turn. A key must name a value the file has, and
// the new value keeps its kind (a number for a number, a formation letter for a letter); nothing,
// with a reason that names the key, otherwise. Ranges are the tuning reader's to check.
std::optional<std::string> applyTuningChanges(const std::string& json,
                                              const std::vector<TuningChange>& changes, std::string& error);

}  // namespace balance
