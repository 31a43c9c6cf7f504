// The one-link game as the tests shared by both windows know it: its description.
#include <numbers>

#include "game_window.h"

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

// clang-format off
// A 30 ms tick, in which a px of cursor distance is 1/40 of Drive, however far off the window; a
// client of 800 x 260 with the cart's centre on row 160; 50 px per length unit.
const GameDescription kGame = {.interval = 30,
    .drives = {{0, 600, 5}, {0, 200, -5}, {0, 400, 0}, {20, 420, 0}, {-40, 380, 0.5},
               {0, 401, 0.025}, {0, -20000, -510}, {0, 30000, 740}},
    .client = {800, 260}, .cursorHome = {400, 130}, .cartY = 160,
    .cart = {375, 135, 50, 50}, .scale = 50,
    .upright = kPi, .tilt = 0.05, .clockArea = {0, 0, 150, 40},  // up is pi
    .fallBand = {2 * kPi - 0.2, 0.2}, .down = {0}, .up = {kPi, 1.0},  // down is 0 (or 2 pi)
    .toppling = {0.5, -3},
    // After 76 ticks the clock in hundredths is 227.99999999999997: rounded 2.28, not cut to 2.27.
    .clock = {{10, "0.3", nullptr}, {25, "0.75", nullptr}, {40, "1.2", "1,2"},
              {76, "2.28", nullptr}},
    // The previous picture's square, 375 to 624 by 10 to 259, and the clock's strip.
    .erasing = {{375, 10, true}, {374, 10, false}, {375, 9, false}, {624, 259, true},
                {625, 200, false}, {149, 30, true}, {150, 30, false}, {6, 40, false},
                {100, 50, false}},
    // The tip's dot at (400, 15), 10 px across, beside and above the end of the 5 px link.
    .dots = {{397, 15, kBlue}, {403, 15, kBlue}, {400, 12, kBlue}},
    // The link 5 px wide halfway up, the dot 10 px across its middle rows.
    .widths = {{75, kBlue, 5}, {14, kBlue, 10}, {15, kBlue, 10}}};
// clang-format on
