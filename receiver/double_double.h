// Double-double arithmetic for the receiver figures: a value is the unevaluated
// sum hi + lo of two doubles with |lo| <= ulp(hi) / 2, about 106 significant
// bits, and the natural exponential and logarithm on it. Every step is an
// IEEE binary64 add, subtract, multiply or divide in round-to-nearest, or a
// scaling by a power of two; no C library function is called. So a result is
// the same double on every target whose double arithmetic is exactly rounded
// (no excess precision: the build gives SSE2 double arithmetic on 32-bit
// x86, and receiver/double_double.cpp asserts FLT_EVAL_METHOD == 0), and
// rounding it to one double gives the correctly rounded value unless the
// exact value lies within about 2^-100 of its size from a rounding boundary.
//
// The functions take finite operands; products need magnitudes below 2^995
// (the exact split of a factor). The callers in receiver_figures.cpp keep
// every product's factors below 10^4.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>

namespace kelvo::dd {

struct DoubleDouble {
  double hi = 0;
  double lo = 0;
};

DoubleDouble add(DoubleDouble x, DoubleDouble y);
DoubleDouble subtract(DoubleDouble x, DoubleDouble y);
DoubleDouble multiply(DoubleDouble x, DoubleDouble y);
DoubleDouble divide(DoubleDouble x, DoubleDouble y);  // y != 0

// e^x for x below 709.78 (above, the result overflows). Results below the
// smallest normal double keep only hi, within an ulp of the denormal; below
// -745.2 the result is 0.
DoubleDouble exp(DoubleDouble x);
// e^x - 1, to full relative precision also for x near 0.
DoubleDouble expm1(DoubleDouble x);
// ln x for x > 0 (-inf at 0, NaN below).
DoubleDouble log(DoubleDouble x);
// ln(1 + x) for x > -1, to full relative precision also for x near 0.
DoubleDouble log1p(DoubleDouble x);

// The exact sum of the terms rounded once to the nearest double (ties to
// even), however far apart their magnitudes: a double-double sum keeps 106
// bits, and a term below them could still decide a rounding that lies on a
// half-way point. At most 12 terms, and the exact sum must be finite.
double rounded_sum(std::initializer_list<double> terms);

// A rounded sum in steps, for figures that share some of their terms: the
// shared ones are summed once and each figure adds its own. It holds the
// terms themselves, for the exact rounding where the cheap one cannot decide,
// and the cheap one's running state: a cascade of error-free sums, their
// errors summed plainly and the size of those errors.
struct PartialSum {
  std::array<double, 12> terms{};
  std::size_t count = 0;
  double sum = 0;         // the rounded running sum
  double errors = 0;      // the sum of every step's exact error, rounded
  double error_size = 0;  // the sum of their magnitudes, rounded
};

PartialSum partial_sum(std::initializer_list<double> terms);
PartialSum with_terms(const PartialSum& sum, std::initializer_list<double> terms);
// The same double as rounded_sum of all the terms.
double rounded(const PartialSum& sum);
// rounded_sum by the exact way alone, whatever the cheap one would say.
double exactly_rounded_sum(std::initializer_list<double> terms);
// The rounding when the cheap evaluation decides it: empty where the exact sum
// may lie too near a half-way point between doubles (or the sum is 0, tiny,
// huge or not finite), where rounded() takes the exact way.
std::optional<double> cheap_rounding(const PartialSum& sum);

// ln 10 / 10 (nepers per decibel) and 10 / ln 10 (decibels per neper).
DoubleDouble nepers_per_db();
DoubleDouble db_per_neper();

}  // namespace kelvo::dd
