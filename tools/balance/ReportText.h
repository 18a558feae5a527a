#pragma once

#include <string>

#include "BalanceReport.h"
#include "Statistics.h"

// How the report writes its figures, in the Markdown and in the picture alike.
namespace balance::text {

// printf of one number; "-" for NaN.
std::string format(const char* f, double v);
// "65%" of a share 0..1.
std::string percent(double share);
// "65% (43-82)": a share of n with its 95% Wilson interval; "-" for n = 0.
std::string shareWithInterval(int part, int whole);
// "372 (300-450)": a median and its quartiles, each with `f`; an infinite value reads `infinite`.
std::string spread(const stats::Spread& s, const char* f, const char* infinite = "unfinished");
// "1:25" of seconds.
std::string clock(double seconds);
// The name of an enemy type: "warrior 3", "big guy 13", "masquerade 17".
std::string enemyName(int type);

}  // namespace balance::text
