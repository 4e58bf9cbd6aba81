#!/usr/bin/env python3
"""The receiver figures against an exact reference.

Every receiver figure is the value of its formula on the double inputs,
rounded once to the nearest double. This check writes seeded rows of inputs
to the receiver_bytes program (FA NF BANDWIDTH SNR a line, the figures of
each row back), works each figure out in 120-digit decimal arithmetic from
the same doubles and compares the nearest doubles. Among the rows: sums that
fall exactly half-way between two doubles (no noise figure, a bandwidth that
is a power of ten), where only an exact 10*log10 of the bandwidth rounds as
the exact sum does, and noise factors within a few dB of the receiver's own
noise, where the figures' double-double sums cancel.

usage: receiver_exact_check.py RECEIVER_BYTES [ROWS]
"""
import decimal
import math
import os
import random
import subprocess
import sys
from decimal import Decimal
from fractions import Fraction

decimal.setcontext(decimal.Context(prec=120, Emax=10**6, Emin=-10**6))
TEN = Decimal(10)
LN10 = TEN.ln()
KT0_KHZ = Decimal(-174)  # kT0 in dBW in 1 kHz: -204 + 30
BUSINESS = (11.0, 6.7)   # the decile spread of the first row


def exact(x):
    return Decimal(Fraction(x).numerator) / Decimal(Fraction(x).denominator)


def ratio_minus_one(nf):
    """10^(nf/10) - 1, without the cancellation of a tiny nf."""
    u = exact(nf) * LN10 / 10
    if u < Decimal('1e-30'):
        return u + u * u / 2 + u * u * u / 6
    return u.exp() - 1


def db(ratio):
    return 10 * ratio.log10()


def db_one_plus(x):
    """10*log10(1 + x), without the cancellation of a tiny x."""
    if x < Decimal('1e-40'):
        return 10 * (x - x * x / 2) / LN10
    return db(1 + x)


def nearest(value):
    """The double nearest the decimal value, ties to even."""
    return float(Fraction(value))


def reference(fa, nf, bandwidth, snr):
    own = db(ratio_minus_one(nf)) if nf != 0 else None
    # F = 10*log10(fa + fr - 1) = Fa + the degradation, both about the larger term.
    if nf == 0:
        degradation = Decimal(0)
    elif exact(fa) >= own:
        degradation = db_one_plus(ratio_minus_one(nf) / TEN ** (exact(fa) / 10))
    else:
        degradation = own - exact(fa) + db_one_plus(TEN ** (exact(fa) / 10) / ratio_minus_one(nf))
    f = exact(fa) + degradation
    floor = f + db(exact(bandwidth)) + KT0_KHZ
    upper, lower = fa + BUSINESS[0], fa - BUSINESS[1]  # in double, as the program adds them
    figures = [own, f, None if own is None else exact(fa) - own, degradation,
               floor, floor + 30, floor + exact(snr), floor + exact(snr) + 30,
               None if own is None else exact(upper) - own, None if own is None else exact(lower) - own]
    return [None if v is None else nearest(v) for v in figures]


def half_way_row(random_source):
    """No noise figure, a bandwidth of 10^k kHz, and an S/N that puts the
    exact sum FA + 10*log10(b) - 174 + S/N half-way between two doubles."""
    k = random_source.randrange(0, 7)
    fa = random_source.randrange(-2**52, 2**52) * 2.0**-45   # up to 128 dB, quantum 2^-45
    snr = random_source.uniform(8, 16)                       # quantum 2^-49
    for _ in range(4):
        total = Fraction(fa) + 10 * k - 174 + Fraction(snr)
        ulp = Fraction(math.ulp(float(total)))
        moved = Fraction(snr) + ulp / 2 - total % ulp
        if 8 <= moved < 16 and Fraction(float(moved)) == moved:
            return fa, 0.0, 10.0 ** k, float(moved)
        snr = random_source.uniform(8, 16)
    return fa, 0.0, 10.0 ** k, snr


def rows(count, seed=20270105):
    r = random.Random(seed)
    bandwidths = [10.0, 1.0, 100.0, 1000.0, 3.0, 2.5, 0.5, 12.5]
    out = [
        (21.4, 6.0, 10.0, 10.0),
        (-300.0, 0.0, 10.0, 10.0),
        (4.743724225081849, 6.0, 10.0, 10.0),
        (-155.0, 1e-320, 10.0, 10.0),
        (1336.0, 1e-300, 1.401298464324817e-45, -30.0),
    ]
    while len(out) < count:
        kind = len(out) % 4
        if kind == 0:
            out.append(half_way_row(r))
            continue
        nf = r.choice([r.uniform(1e-6, 60), r.uniform(1e-6, 60) / 1000, float(r.randrange(1, 13))])
        own = float(db(ratio_minus_one(nf)))
        # Near the receiver's own noise, the degradation's and margin's sums cancel.
        fa = own + r.uniform(-3, 3) if kind == 1 else r.uniform(-1100, 1400) / r.choice([1, 40])
        bandwidth = r.choice(bandwidths + [r.uniform(0.1, 10000)])
        snr = r.choice([10.0, 11.8, r.uniform(-30, 30)])
        out.append((fa, nf, bandwidth, snr))
    return out


def main():
    program = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
    emulator = os.environ.get('KELVO_EMULATOR', '').split()
    inputs = rows(count)
    text = ''.join(f'{fa!r} {nf!r} {b!r} {snr!r}\n' for fa, nf, b, snr in inputs)
    run = subprocess.run(emulator + [program], input=text.encode(), stdout=subprocess.PIPE, check=True, timeout=600)
    lines = run.stdout.decode().splitlines()
    if len(lines) != len(inputs):
        sys.exit(f'{len(lines)} lines of figures for {len(inputs)} rows')
    names = ['own noise', 'F', 'margin', 'degradation', 'floor dBW', 'floor dBm', 'signal dBW', 'signal dBm',
             'upper decile margin', 'lower decile margin']
    wrong = 0
    for row, line in zip(inputs, lines):
        got = [None if word == 'none' else float(word) for word in line.split()]
        want = reference(*row)
        for name, g, w in zip(names, got, want):
            if g != w:
                wrong += 1
                if wrong <= 10:
                    print(f'FA {row[0]!r} NF {row[1]!r} B {row[2]!r} S/N {row[3]!r}: {name} {g!r}, '
                          f'exactly rounded {w!r}')
    if wrong:
        sys.exit(f'{wrong} figures of {len(inputs)} rows differ from the exactly rounded ones')
    print(f'{len(inputs)} rows, every figure exactly rounded')


if __name__ == '__main__':
    main()
