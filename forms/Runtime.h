// Run-time pieces the windows use: rounding to pixels, the clock text, the random generator.
#pragma once

#include <cstdint>

#include <QString>

namespace forms {

// Largest magnitude Round returns: far beyond any screen, yet small enough that the windows'
// sums of a few pixel offsets stay within 32 bits.
inline constexpr int32_t kRoundLimit = 1 << 29;

// Nearest integer, a half going to the even neighbour. Values beyond +-kRoundLimit saturate
// there; NaN gives -kRoundLimit, so a position that is no longer a number reads as far off the
// view.
int32_t Round(double v);

// The regional settings that number text follows, as they stood when read.
struct FormatSettings {
  QString DecimalSeparator;
};
// The user's regional settings now.
FormatSettings GetFormatSettings();

// v in general format with at most 15 significant digits, no trailing zeros, and the decimal
// separator of `settings`: what a game shows every tick reads no locale, whose data a library's
// exit() on another thread may be tearing down meanwhile.
QString FloatToStr(double v, const FormatSettings& settings);

// Seeds the generator behind Random from the clock.
void Randomize();
// Seeds it with `seed`: the same seed starts the same sequence.
void Seed(uint64_t seed);
// The next uniform real in [0, 1); never 1.
double Random();

}  // namespace forms
