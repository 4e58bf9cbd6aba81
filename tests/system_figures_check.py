#!/usr/bin/env python3
"""Checks the receiving system's columns against 50-digit decimal arithmetic:
2,000 rows over random losses, temperatures, noise figures, degradation
limits, S/N and bandwidths, each figure worked here from the row's own Fa (as
its noise_factor_db column writes it) and bandwidth, and every new or changed
column within one unit in the last place of the correctly rounded value.
Also checks that a list of frequencies gives, in every format, the records
that the same frequencies give one at a time.

Usage: system_figures_check.py PATH_TO_KELVO"""
import decimal
import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

KELVO = sys.argv[1]
EMULATOR = os.environ.get("KELVO_EMULATOR", "").split()
ENVIRONMENTS = ["business", "residential", "rural", "quiet_rural", "galactic"]
SPREAD = {"business": (11.0, 6.7), "residential": (10.6, 5.3), "rural": (9.2, 4.6), "galactic": (2.0, 2.0)}
D = decimal.Decimal
decimal.getcontext().prec = 50
TEN = D(10)
LN10 = TEN.ln()
T0 = D(290)
failures = []


def run(*args, stdin=None):
    done = subprocess.run([*EMULATOR, KELVO, *args], input=stdin, capture_output=True)
    if done.returncode != 0:
        failures.append(f"kelvo {' '.join(args)}: status {done.returncode}: {done.stderr.decode()}")
    return done.stdout.decode()


def ratio(db):
    return (db / TEN * LN10).exp()


def db(x):
    return TEN * x.ln() / LN10


def exact_float(text):
    """The Single a shortest-decimal text stands for, exactly."""
    return D(struct.unpack("f", struct.pack("f", float(text)))[0])


def near(got, exact, what):
    """got within one ulp of the exact value (None: the column must be empty)."""
    if exact is None or got is None:
        if exact is not got:
            failures.append(f"{what}: got {got}, expected {exact}")
        return
    if abs(D(got) - exact) > D(math.ulp(got)):
        failures.append(f"{what}: got {got!r}, exact {exact:.25g}")


def dyadic(rng, low, high):
    """A value in [low, high] that a decimal text and a double hold exactly."""
    k = rng.randint(round(low * 1024), round(high * 1024))
    return D(k) / 1024


def check_rows(rng, rows_wanted):
    rows = 0
    while rows < rows_wanted:
        lc, lt = dyadic(rng, 0, 12), dyadic(rng, 0, 12)
        tc = D(0) if rng.random() < 0.1 else dyadic(rng, 0, 800)
        tt = D(0) if rng.random() < 0.1 else dyadic(rng, 0, 800)
        nf = D(0) if rng.random() < 0.05 else dyadic(rng, 0, 20)
        limit = dyadic(rng, 0.01, 12)
        snr = dyadic(rng, -20, 30)
        band = rng.choice(["10", "2.5", "0.3", "100"])
        frequencies = [str(dyadic(rng, 0.3, 1000)) for _ in range(25)]
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("\n".join(frequencies) + "\n")
            listed = f.name
        try:
            out = run("--frequencies", listed, "-b", band, "--format", "json", "--receiver-nf", str(nf),
                      "--snr", str(snr), "--antenna-loss", str(lc), "--antenna-temperature", str(tc),
                      "--line-loss", str(lt), "--line-temperature", str(tt), "--max-degradation", str(limit))
        finally:
            os.unlink(listed)
        l_c, l_t, f_r = ratio(lc), ratio(lt), ratio(nf)
        losses = (l_c - 1) * tc / T0 + l_c * (l_t - 1) * tt / T0
        own = losses + l_c * l_t * (f_r - 1)
        for line in out.splitlines():
            record = json.loads(line)
            b = exact_float(repr(record["bandwidth_khz"]))
            where = f"{record['frequency_mhz']} MHz, NF {nf}, Lc {lc} at {tc} K, Lt {lt} at {tt} K"
            for env in ENVIRONMENTS:
                fa_db = D(record[f"{env}_noise_factor_db"])
                fa = ratio(fa_db)
                f = fa + own
                big_f = db(f)
                key = lambda name: f"{env}_{name}"
                near(record[key("operating_noise_factor_db")], big_f, f"{where}: {env} F")
                near(record[key("margin_db")], fa_db - db(own) if own > 0 else None, f"{where}: {env} margin")
                near(record[key("receiver_degradation_db")], big_f - fa_db, f"{where}: {env} degradation")
                floor = big_f + db(b) - 174
                near(record[key("noise_floor_dbw")], floor, f"{where}: {env} floor")
                near(record[key("noise_floor_dbm")], floor + 30, f"{where}: {env} floor dBm")
                near(record[key("signal_dbw")], floor + snr, f"{where}: {env} signal")
                near(record[key("signal_dbm")], floor + snr + 30, f"{where}: {env} signal dBm")
                near(record[key("system_noise_temperature_k")], f * T0, f"{where}: {env} temperature")
                for side in ("upper", "lower"):
                    decile = record[key(f"{side}_decile_db")]
                    margin = D(decile) - db(own) if decile is not None and own > 0 else None
                    near(record[key(f"{side}_decile_margin_db")], margin, f"{where}: {env} {side} margin")
                left = fa * (ratio(limit) - 1) - losses
                best = db(1 + left / (l_c * l_t)) if left >= 0 else None
                near(record[key("max_receiver_nf_db")], best, f"{where}: {env} largest NF for {limit} dB")
            rows += 1


def check_lists_against_single_runs():
    values = ["0.3", "150k", "199.99", "200", "200.0001", "1GHz", "46.422993"]
    common = ["-b", "12", "-n", "-160", "--receiver-nf", "6", "--line-loss", "2"]
    text = "# a list with a comment and a blank line\n\n" + "\n".join(values) + "\n"
    for fmt in ("csv", "tsv", "json", "table"):
        listed = run("--frequencies", "-", "--format", fmt, *common, stdin=text.encode())
        one_by_one = [run("-f", v, "--format", fmt, *common) for v in values]
        if fmt in ("csv", "tsv"):
            header = one_by_one[0].splitlines(keepends=True)[0]
            expected = header + "".join(o[len(header):] for o in one_by_one)
        else:
            expected = "".join(one_by_one)
        if listed != expected:
            failures.append(f"--frequencies in {fmt}: not the one-shot records")


check_rows(random.Random(372), 2000)
check_lists_against_single_runs()
for failure in failures[:30]:
    print(failure)
if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("system figures: 2000 rows within 1 ulp; lists equal one-shot records")
