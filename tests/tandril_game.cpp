// The two-link game as the tests shared by both windows know it: its description.
#include <numbers>

#include "game_window.h"

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

// clang-format off
// A 40 ms tick, in which Drive is the cursor's distance over 15; a taller client, 800 x 459, for
// two links above a cart on row 285; 42 px per length unit.
const GameDescription kGame = {.interval = 40,
    .drives = {{0, 430, 2}, {0, 370, -2}, {30, 430, 0}, {-60, 400, 4}, {0, 407, 7 / 15.0},
               {0, -29600, -2000}, {0, 30400, 2000}},
    .client = {800, 459}, .cursorHome = {400, 229}, .cartY = 285,
    .cart = {379, 264, 42, 42}, .scale = 42,
    // Angles are absolute, and up is 0 for each link; a link has fallen within half a radian of
    // pointing down, at pi or -pi.
    .upright = 0, .tilt = 0.0005, .clockArea = {0, 0, 100, 40},
    .fallBand = {kPi - 0.5, kPi + 0.5}, .down = {-kPi}, .up = {-(kPi - 0.5), kPi / 2},
    // After 11 ticks the clock in hundredths is 43.99999999999999: rounded 0.44, not cut to 0.43.
    .toppling = {2, 3}, .clock = {{25, "1", nullptr}, {30, "1.2", "1,2"}, {11, "0.44", nullptr}},
    .erasing = {{243, 7, true}, {242, 7, false}, {243, 6, false}, {756, 458, true},  // the square
                {757, 300, false}, {99, 30, true}, {100, 30, false}, {6, 45, false}},
    // The joint's dot at (400, 138) and the tip's at (400, 12), beside the 5 px links.
    .dots = {{397, 138, kBlue}, {403, 138, kBlue}, {397, 12, kGreen}, {403, 12, kGreen},
             {400, 9, kGreen}},
    // Each link 5 px wide halfway along it, each dot 10 px across its middle rows (the joint's
    // with link 2 through it).
    .widths = {{201, kBlue, 5}, {75, kGreen, 5}, {137, kGreen, 10}, {138, kGreen, 10},
               {11, kGreen, 10}, {12, kGreen, 10}}};
// clang-format on
