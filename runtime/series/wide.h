// The software unit's name for the 128-bit integers of runtime/wide_integer.h:
// its wide numbers (big.h) share the namespace and add their own overloads of
// the same operations.
#pragma once

#include "runtime/wide_integer.h"

namespace kelvo::x87::wide {

using kelvo::wide::U128;

using kelvo::wide::add;
using kelvo::wide::divide;
using kelvo::wide::is_zero;
using kelvo::wide::leading_zeros;
using kelvo::wide::less;
using kelvo::wide::multiply;
using kelvo::wide::shift_left;
using kelvo::wide::shift_right;
using kelvo::wide::shift_right_sticky;
using kelvo::wide::subtract;

}  // namespace kelvo::x87::wide
