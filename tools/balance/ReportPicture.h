#pragma once

#include <string>

#include "BalanceReport.h"

namespace balance {

// report.png: one row of panels per player: the win rate of every level from a fresh save with its
// interval, where battles are lost, levels won against hours played along each campaign, and the
// coins and gold earned and spent against battles played; A and B side by side in a comparison.
// False with a reason when it cannot be drawn or written.
bool drawReportPicture(const Report& report, const std::string& path, std::string& error);

}  // namespace balance
