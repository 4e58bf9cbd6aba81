// Decimal text of binary floating-point values, for the machine formats and
// the chart: the shortest text that reads back to the same value, and the
// printf-style fixed and general forms. Each writes into [first, last) and
// returns the end of what it wrote; 32 characters always suffice. Which
// conversion does the work is the build's choice (the C++ library's
// std::to_chars where it converts floating point, else {fmt}); every choice
// writes the same characters.
#pragma once

namespace kelvo::text {

inline constexpr int decimal_room = 32;

// The shortest digits that read back to the same value, laid out as
// std::to_chars does without a format: plain or with an exponent
// (1e+05, 1.5e-07), whichever is shorter, plain on a tie; "inf", "-inf",
// "nan", "-0" as they are.
char* write_shortest(char* first, char* last, double value);
char* write_shortest(char* first, char* last, float value);

// As printf's %.<precision>f, %.<precision>e and %.<precision>g write them;
// the fixed form of a large value needs more room than decimal_room.
char* write_fixed(char* first, char* last, double value, int precision);
char* write_scientific(char* first, char* last, double value, int precision);
char* write_general(char* first, char* last, double value, int precision);

}  // namespace kelvo::text
