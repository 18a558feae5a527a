#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace preview {

// Holds back what the engine logs while a preview is made. A failed preview ends with one error
// line that carries the engine's reason; a good one prints what was held back as notes.
class PreviewLog {
public:
    static PreviewLog& getInstance();

    // From now on engine lines are collected here instead of going to stderr.
    void start();
    std::size_t mark() const { return lines_.size(); }
    // The engine's lines since `mark`, joined into one ("" when there are none).
    std::string reasonSince(std::size_t mark) const;
    // A note of the tool's own, shown with the engine's on success.
    void note(const std::string& line) { lines_.push_back("kobar-preview: note: " + line); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    bool started_ = false;
};

// "what failed" plus the engine's reason logged since `mark`, as one line.
std::string withEngineReason(const std::string& what, std::size_t mark);

}  // namespace preview
