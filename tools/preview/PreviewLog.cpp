/*
 * Buffers log lines in one process-wide object, so a caller can take a mark before an engine call
 * and, when that call fails, turn the lines added since into a single-line reason.
 */
#include "PreviewLog.h"

#include "engine/base/Log.h"

namespace preview {

PreviewLog& PreviewLog::getInstance() {
    static PreviewLog log;
    return log;
}

void PreviewLog::start() {
    // A second call would register a second sink and store every line twice.
    if (started_) return;
    started_ = true;
    engine::setLogToStderr(false);
    engine::addLogSink([this](const std::string& line) { lines_.push_back(line); });
}

std::string PreviewLog::reasonSince(std::size_t mark) const {
    std::string out;
    for (std::size_t i = mark; i < lines_.size(); ++i) {
        if (lines_[i].rfind("kobar-preview: ", 0) == 0) continue;
        if (!out.empty()) out += "; ";
        out += lines_[i];
    }
    // One line, whatever the engine said.
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string withEngineReason(const std::string& what, std::size_t mark) {
    const std::string reason = PreviewLog::getInstance().reasonSince(mark);
    return reason.empty() ? what : what + " (" + reason + ")";
}

}  // namespace preview
