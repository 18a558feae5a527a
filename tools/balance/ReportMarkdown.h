#pragma once

#include <string>

#include "BalanceReport.h"

namespace balance {

// report.md: a header (the commit, the machine, the time the run took, the command), then the
// figures, which depend on nothing but the plan and the games: the same seeds write them byte for
// byte again, however many games ran at once.
std::string markdown(const Report& report);

// The header's end: the figures start at the first section.
std::size_t markdownBodyStart(const std::string& md);

}  // namespace balance
