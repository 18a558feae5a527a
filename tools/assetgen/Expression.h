#pragma once

#include <map>
#include <optional>
#include <string>

namespace assetgen {

// Variables visible to an expression: manifest parameters, frame numbers, template lets.
using Scope = std::map<std::string, double>;

// Evaluates the small arithmetic language of our SVG templates: numbers, variables, + - * / %,
// comparisons, && || !, c ? a : b and a fixed set of functions (see docs/formats.md).
// Returns nothing and fills `error` on a syntax error, an unknown name or a wrong argument count.
std::optional<double> evaluate(const std::string& text, const Scope& scope, std::string& error);

// Formats a value for SVG text: integers without a point, others with at most three decimals.
// Fixed formatting keeps the expanded SVG, and so the rendered picture, byte-identical across runs.
std::string formatNumber(double value);

// A stable pseudo-random value in [0, 1) from any list of numbers: the same arguments always give
// the same result, on every machine.
double hashToUnit(const double* values, int count);

}  // namespace assetgen
