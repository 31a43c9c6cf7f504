// Rounding, number formatting and the pseudo-random generator.
#include "Runtime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <random>

#include <QLocale>

namespace forms {

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 generator;
  return generator;
}
}  // namespace

int32_t Round(double v) {
  if (std::isnan(v)) return -kRoundLimit;
  if (v >= kRoundLimit) return kRoundLimit;
  if (v <= -kRoundLimit) return -kRoundLimit;
  // Within the limits the default rounding mode, to nearest with ties to even, is exact.
  return static_cast<int32_t>(std::nearbyint(v));
}

FormatSettings GetFormatSettings() {
  return {QLocale().decimalPoint()};
}

QString FloatToStr(double v, const FormatSettings& settings) {
  char text[32];
  // to_chars ignores the C locale, so the separator is always '.' here and replaced below.
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15);
  QString s = QString::fromLatin1(text, result.ptr - text);
  s.replace(QLatin1Char('.'), settings.DecimalSeparator);
  return s;
}

void Randomize() {
  Seed(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void Seed(uint64_t seed) {
  Generator().seed(seed);
}

double Random() {
  // The top 53 bits scaled by 2^-53: every value is exact and below 1, which
  // std::generate_canonical does not promise.
  return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

}  // namespace forms
