#pragma once

#include <string>

#include "BalanceReport.h"

namespace balance {

// report.png: the win rate of every level for each player from a fresh save, and below it the
// economy along a campaign (coins and gold earned and spent, upgrade steps bought) against the
// number of levels won. False with a reason when it cannot be drawn or written.
bool drawReportPicture(const Report& report, const std::string& path, std::string& error);

}  // namespace balance
