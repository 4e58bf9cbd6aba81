#!/usr/bin/env python3
# Writes transcendental_tables.h: the constants of the software unit's
# logarithm and 2^x - 1, computed with 200 decimal digits and truncated to
# 256 bits.
from decimal import Decimal, getcontext, ROUND_FLOOR
getcontext().prec = 200
import math
BITS = 256
def big(v):
    """v > 0 Decimal -> (exponent, 256-bit integer significand truncated) with value in [2^e, 2^(e+1))"""
    assert v > 0
    e = 0
    two = Decimal(2)
    # find e
    e = int(math.floor(float(v.ln() / two.ln()))) if v.adjusted() > -300 and v.adjusted() < 300 else None
    while two ** e > v: e -= 1
    while two ** (e + 1) <= v: e += 1
    m = (v / two ** e * two ** (BITS - 1)).to_integral_value(rounding=ROUND_FLOOR)
    m = int(m)
    assert 2 ** (BITS - 1) <= m < 2 ** BITS
    return e, m
def limbs(m):
    # most significant first
    return [(m >> (64 * (3 - i))) & (2**64 - 1) for i in range(4)]
def fmt(neg, v):
    e, m = big(v)
    l = limbs(m)
    return '{%s, %d, {%s}}' % ('true' if neg else 'false', e, ', '.join('0x%016x' % x for x in l))
ln2 = Decimal(2).ln()
out = []
out.append('''// The software unit's constants for the logarithm and 2^x - 1, written by
// make_tables.py (python3 make_tables.py > transcendental_tables.h): every
// value truncated to 256 bits, the limbs most significant first.
#pragma once

#include <cstdint>

#include "runtime/series/big.h"

namespace kelvo::x87::wide {

// A step of the logarithm's reduction: m * fraction / 2^64 lies within
// 2^-9 (and a unit of the fraction) of 1 for every m in [1 + j/256,
// 1 + (j+1)/256), and log2 is log2(2^64 / fraction).
struct LogStep {
  std::uint64_t fraction;
  BigConstant log2;
};
''')
out.append('constexpr BigConstant ln2_constant = %s;' % fmt(False, ln2))
out.append('constexpr BigConstant log2e_constant = %s;' % fmt(False, 1 / ln2))
out.append('// log10 2 and log2 10, for the decimal logarithm and power of ten.')
out.append('constexpr BigConstant log10_2_constant = %s;' % fmt(False, ln2 / Decimal(10).ln()))
out.append('constexpr BigConstant log2_10_constant = %s;' % fmt(False, Decimal(10).ln() / ln2))
# reciprocals 1/n
out.append('// 1/n for n = 1..%d.' % 40)
out.append('constexpr BigConstant reciprocals[] = {')
for n in range(1, 41):
    out.append('    %s,' % fmt(False, Decimal(1) / n))
out.append('};')
out.append('// 1/n! for n = 0..%d.' % 30)
out.append('constexpr BigConstant inverse_factorials[] = {')
f = 1
for n in range(0, 31):
    if n: f *= n
    out.append('    %s,' % fmt(False, Decimal(1) / f))
out.append('};')
# log table
out.append('// For j = 0..255: F, the 64-bit fraction 2^64 / (1 + (j + 1/2) / 256)')
out.append('// rounded down, and log2(2^64 / F).')
out.append('constexpr LogStep log_steps[] = {')
for j in range(256):
    c = 1 + (Decimal(j) + Decimal('0.5')) / 256
    F = int((Decimal(2) ** 64 / c).to_integral_value(rounding=ROUND_FLOOR))
    assert 2**63 < F < 2**64
    t = (Decimal(2) ** 64 / F).ln() / ln2
    out.append('    {0x%016x, %s},' % (F, fmt(False, t)))
out.append('};')
out.append('// 2^(j/128) - 1 for j = -128..128, j != 0 (the middle entry is unused).')
out.append('constexpr BigConstant power_steps[] = {')
for j in range(-128, 129):
    if j == 0:
        out.append('    {false, 0, {0, 0, 0, 0}},')
        continue
    v = (Decimal(j) / 128 * ln2).exp() - 1
    out.append('    %s,' % fmt(v < 0, abs(v)))
out.append('};')
out.append('')
out.append('}  // namespace kelvo::x87::wide')
print('\n'.join(out))
