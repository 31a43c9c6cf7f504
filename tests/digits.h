// Comparison of a double with a value given to a number of significant digits.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

// True when actual rounds to expected at the given number of significant digits: the difference
// is at most half a unit in the last digit shown (plus a hair for the decimal text itself).
inline testing::AssertionResult MatchesDigits(double actual, double expected, int digits) {
  const double unit = std::pow(10.0, std::floor(std::log10(std::abs(expected))) - digits + 1);
  if (std::abs(actual - expected) <= 0.5 * unit * (1 + 1e-6)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << actual << " (" << std::abs(actual - expected) << " away) does not match " << expected
         << " to " << digits << " digits";
}
