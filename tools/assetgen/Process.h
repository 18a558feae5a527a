#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Runs a program found on PATH with the given arguments (no shell, so no quoting surprises) and
// waits for it. Returns true when it exited with status 0; otherwise fills `error` with the
// command line and what went wrong. The child's stdout is discarded and its stderr is kept in
// `error` so a failing rsvg-convert or sox explains itself.
bool runProgram(const std::vector<std::string>& argv, std::string& error);

// True when `program` can be found on PATH.
bool haveProgram(const std::string& program);

}  // namespace assetgen
