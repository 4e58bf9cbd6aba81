// The shortest decimal that reads back to the same float or double, worked
// out in 64- and 128-bit integers for the magnitudes that the sweeps' figures
// have, so that the common values need no general conversion. Its digits and
// layout are the general conversion's (text/decimal_text.h's write_shortest):
// the fewest digits inside the value's rounding interval, the interval's ends
// included when the significand is even; of those the nearest to the value,
// a tie to an even last digit; plain or with an exponent, whichever is
// shorter, plain on a tie. Outside its magnitudes it writes nothing and
// leaves the value to the general conversion.
#pragma once

namespace kelvo::text {

// The magnitudes covered, both in binades: 2^-40 <= |x| < 2^25 for a float,
// 2^-20 <= |x| < 2^30 for a double.
inline constexpr int shortest_float_low_binade = -40;
inline constexpr int shortest_float_high_binade = 25;
inline constexpr int shortest_double_low_binade = -20;
inline constexpr int shortest_double_high_binade = 30;

// The text at first (32 characters of room) and its end, or nullptr for a
// value outside the magnitudes (0, infinities and NaNs among them).
char* write_shortest_in_range(char* first, float value);
char* write_shortest_in_range(char* first, double value);

}  // namespace kelvo::text
