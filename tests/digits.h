// Comparison of a double with a value given to a number of significant digits, and of a model's
// Advance with a plain transcription of its formulas.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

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

// Whether double expressions are evaluated in double (FLT_EVAL_METHOD 0), as with SSE2 and on every
// 64-bit architecture. i386's x87 unit carries them in 80 bits (FLT_EVAL_METHOD 2) and rounds them
// to double only where they are stored or spilled, at points of the compiler's choosing, so two
// writings of one formula may differ in the last bits there.
inline constexpr bool kEvaluatesInDouble = FLT_EVAL_METHOD == 0;

// Where intermediates are carried wider, how far two writings of the same formulas may part in one
// call of Advance (ten sub-steps from the same state), in units of the last place of the larger of
// the field's values before and after. Each acceleration then differs by a few units in its last
// place; the sub-steps carry that into the state scaled by their span, and ten of them grow it
// little. Measured on i386 over the transcription tests' runs: at most 2.6 units with GCC 12 and
// 14; the bound leaves room for another compiler's choice of where to round.
inline testing::AssertionResult AgreesAfterACall(double actual, double expected, double before) {
  constexpr double kUnits = 16;
  const double scale = std::max({std::abs(actual), std::abs(expected), std::abs(before)});
  const double units =
      std::abs(actual - expected) / (scale * std::numeric_limits<double>::epsilon());
  if (actual == expected || units <= kUnits) return testing::AssertionSuccess();
  return testing::AssertionFailure() << actual << " and " << expected << " part by " << units
                                     << " units of the last place, more than " << kUnits;
}

// AgreesAfterACall for each of the given state fields of a model, to the first that parts.
template <class Model, class... Fields>
testing::AssertionResult StateAgreesAfterACall(const Model& actual, const Model& expected,
                                               const Model& before, Fields... fields) {
  testing::AssertionResult result = testing::AssertionSuccess();
  (... && (result = AgreesAfterACall(actual.*fields, expected.*fields, before.*fields)));
  return result;
}

// Advance and a plain transcription of it, each from the same start, through 400 calls of ten
// sub-steps over span seconds under a drive that changes every call, as the mouse's does, swinging
// the links all the way round (its amplitude is drive). Where doubles are evaluated in double the
// two must have the same bits after every call; elsewhere each of the given state fields must
// agree after every call (AgreesAfterACall), and the transcription goes on from Advance's state,
// so that the differences of one call are not carried into the next.
template <class Model, class... Fields>
testing::AssertionResult AdvancesAsTranscribed(const Model& start,
                                               void (*plainAdvance)(Model&, int, double),
                                               double drive, double span, Fields... fields) {
  Model fast = start, plain = start;
  for (int call = 0; call < 400; ++call) {
    fast.Drive = plain.Drive = drive * std::sin(call * 0.37) + (call % 7 - 3);
    const Model before = fast;
    fast.Advance(10, span);
    plainAdvance(plain, 10, span);
    if constexpr (kEvaluatesInDouble) {
      if (std::memcmp(&fast, &plain, sizeof fast) != 0)
        return testing::AssertionFailure() << "not the same bits after call " << call;
    } else {
      const testing::AssertionResult agrees = StateAgreesAfterACall(fast, plain, before, fields...);
      if (!agrees) return testing::AssertionFailure() << agrees.message() << " after call " << call;
      plain = fast;
    }
  }
  return testing::AssertionSuccess();
}
