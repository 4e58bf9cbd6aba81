#!/usr/bin/env python3
"""Reads kelvo's machine formats back with real parsers and checks them
against the screen: each value laid out as the screen lays it out must give
the screen's text for the same entries. Checks the deciles and the receiver
columns against their formulas worked here, and a sweep's frequencies.

Usage: machine_formats_check.py PATH_TO_KELVO"""
import csv
import decimal
import io
import json
import math
import os
import re
import struct
import subprocess
import sys

KELVO = sys.argv[1]
# Empty unless the program was cross-compiled: then it runs under the emulator.
EMULATOR = os.environ.get("KELVO_EMULATOR", "").split()
# How the system's program is started (tests/support/SYSTEM), as the C++ tests do.
sys.path.insert(0, os.environ.get("KELVO_TEST_SUPPORT", os.path.join(os.path.dirname(__file__), "support", "posix")))
from program_start import run_program  # noqa: E402
ENVIRONMENTS = [("business", "BUSINESS"), ("residential", "RESIDENTAL"), ("rural", "RURAL"),
                ("quiet_rural", "QUIET RURAL"), ("galactic", "GALACTIC")]
failures = []


def run(*args):
    done = run_program([*EMULATOR, KELVO, *args], stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout.decode("latin-1"), done.stderr.decode()


def check(condition, what):
    if not condition:
        failures.append(what)


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def fixed(value):
    """The picture ####.#: rounded to tenths, halves away from zero."""
    return str(decimal.Decimal(value).quantize(decimal.Decimal("0.1"), decimal.ROUND_HALF_UP)).rjust(6)


def free(value, n):
    """The free format with n significant digits, sign position and trailing blank."""
    if value == 0:
        return " 0 "
    sign = "-" if value < 0 else " "
    mantissa, exponent = ("%.*e" % (n - 1, abs(value))).split("e")
    exponent = int(exponent)
    digits = mantissa.replace(".", "").rstrip("0")
    if exponent >= n or len(digits) - 1 - exponent > n:
        body = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        body += "E" + ("+" if exponent >= 0 else "-") + str(abs(exponent))
    elif exponent >= 0:
        whole = digits[:exponent + 1].ljust(exponent + 1, "0")
        body = whole + ("." + digits[exponent + 1:] if len(digits) > exponent + 1 else "")
    else:
        body = "." + "0" * (-exponent - 1) + digits
    return sign + body + " "


def tenths(x):
    return math.floor(10 * x + 0.5) / 10


def hundredths(x):
    return math.floor(100 * x + 0.5) / 100


def screen_lines(record):
    """The screen's table and report lines as the record's values give them."""
    table = []
    for key, name in ENVIRONMENTS:
        table.append(name.ljust(14) + fixed(record[key + "_density_dbw_hz"]) + "  DBW/HZ,  "
                     + fixed(record[key + "_noise_dbw"]) + "  DBW (BW), "
                     + fixed(record[key + "_noise_factor_db"]) + " DB>TKO, ")
    bw = free(record["bandwidth_khz"], 7)
    terminals = "KHZ) (RCVR 50 OHM INPUT TERMINALS)"
    report = [
        "FA = " + free(tenths(record["noise_factor_db"]), 15) + "DB>TKO",
        "BANDWIDTH DB = " + free(tenths(record["bandwidth_db"]), 15) + "DB FOR" + bw + "KHZ COMPARED TO 1 HZ",
        "NOISE = " + free(tenths(record["noise_power_dbw"]), 15) + "DBW (" + bw + terminals,
        "NOISE = " + free(tenths(record["noise_power_dbm"]), 15) + "DBM (" + bw + terminals,
        "NOISE = " + free(hundredths(record["noise_uv"]), 15) + "UV (" + bw + terminals,
        "NOISE x 3.17 = " + free(hundredths(record["signal_uv"]), 15)
        + "UV (SIGNAL NEEDED FOR 10 DB S/N IS NOISE UV * 3.17)",
        "FIELD STRENGTH = " + free(hundredths(record["field_strength_uv_m"]), 15) + "UV/M",
        "FIELD STRENGTH = " + free(hundredths(record["field_strength_dbuv_m"]), 15) + "DBU",
        "POWER DENSITY = " + free(record["power_density_mw_m2"], 7) + "MW/M^2)",
        "POWER DENSITY = " + free(tenths(record["power_density_dbm_m2"]), 15) + "DBM/M^2)",
    ]
    return table, report


# Decile deviations (upper, lower) in dB; quiet rural has none.
DECILES = {"business": (11.0, 6.7), "residential": (10.6, 5.3), "rural": (9.2, 4.6),
           "quiet_rural": None, "galactic": (2.0, 2.0)}
RECEIVER_COLUMNS = ["operating_noise_factor_db", "margin_db", "receiver_degradation_db", "upper_decile_margin_db",
                    "lower_decile_margin_db", "noise_floor_dbw", "noise_floor_dbm", "signal_dbw",
                    "signal_dbm"]
# Written from unrounded Extended sums as doubles, or worked in double from
# them; every other number is a Single.
DOUBLE_COLUMNS = {key + suffix for key, _ in ENVIRONMENTS
                  for suffix in ["_noise_factor_db", "_upper_decile_db", "_lower_decile_db"]
                  + ["_" + column for column in RECEIVER_COLUMNS]} | {"signal_uv"}


def read_back(record):
    """Each number as the type it was written from; a figure that does not exist as None."""
    for key, value in record.items():
        if value is not None and not isinstance(value, bool) and key not in DOUBLE_COLUMNS:
            record[key] = single(value)
    return record


def csv_value(text):
    if text in ("true", "false"):
        return text == "true"
    return None if text == "" else float(text)


def parsed_csv(text, delimiter):
    check("\r\n" in text if delimiter == "," else "\r" not in text, "line ends of " + repr(delimiter))
    rows = list(csv.DictReader(io.StringIO(text, newline=""), delimiter=delimiter))
    for row in rows:
        for key, value in row.items():
            row[key] = csv_value(value)
    return [read_back(row) for row in rows]


def parsed(fmt, text):
    if fmt == "json":
        return [read_back(json.loads(line)) for line in text.splitlines()]
    return parsed_csv(text, "," if fmt == "csv" else "\t")


def check_deciles(record, where):
    for key, spread in DECILES.items():
        fa = record[key + "_noise_factor_db"]
        expected = (None, None) if spread is None else (fa + spread[0], fa - spread[1])
        actual = (record[key + "_upper_decile_db"], record[key + "_lower_decile_db"])
        check(actual == expected, f"{where}: {key} deciles {actual} != {expected}")


def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(b))


def check_receiver(record, nf, snr, where):
    """The receiver columns against their formulas: F = 10 log10(fa + fr - 1),
    the margins over the receiver's own noise 10 log10(fr - 1) (none at NF 0),
    the degradation F - Fa, the floor F + 10 log10(b Hz) - 204, dBm 30 more,
    and the signal the floor plus the S/N."""
    bandwidth_hz = record["bandwidth_khz"] * 1000
    own = 10 * math.log10(10 ** (nf / 10) - 1) if nf > 0 else None
    for key, spread in DECILES.items():
        fa = record[key + "_noise_factor_db"]
        f = 10 * math.log10(10 ** (fa / 10) + 10 ** (nf / 10) - 1)
        got = {column: record[key + "_" + column] for column in RECEIVER_COLUMNS}
        floor = f + 10 * math.log10(bandwidth_hz) - 204
        check(close(got["operating_noise_factor_db"], f), f"{where}: {key} F {got} != {f}")
        check(close(got["noise_floor_dbw"], floor), f"{where}: {key} floor {got} != {floor}")
        check(abs(got["receiver_degradation_db"] - (f - fa)) <= 1e-9 and got["receiver_degradation_db"] >= 0,
              f"{where}: {key} degradation {got}")
        if own is None:
            check(got["margin_db"] is None and got["receiver_degradation_db"] == 0
                  and got["operating_noise_factor_db"] == fa, f"{where}: {key} at NF 0 {got}")
        else:
            check(close(got["margin_db"], fa - own), f"{where}: {key} margin {got}")
        check(close(got["noise_floor_dbm"], got["noise_floor_dbw"] + 30), f"{where}: {key} floor dBm {got}")
        check(close(got["signal_dbw"], got["noise_floor_dbw"] + snr), f"{where}: {key} signal {got}")
        check(close(got["signal_dbm"], got["signal_dbw"] + 30), f"{where}: {key} signal dBm {got}")
        margins = ((None, None) if spread is None or own is None
                   else (fa + spread[0] - own, fa - spread[1] - own))
        actual = (got["upper_decile_margin_db"], got["lower_decile_margin_db"])
        check(actual == margins if None in margins else all(map(close, actual, margins)),
              f"{where}: {key} decile margins {got}")


# One frequency in every format, against the screen, across both bands.
for frequency in ["0.3", "1", "29.9", "100", "200", "200.5", "1000"]:
    entries = ["-f", frequency, "-b", "10", "-n", "-170"]
    status, screen, _ = run(*entries)
    check(status == 0, f"screen status for {frequency}")
    lines = screen.split("\n")
    records = {}
    for fmt in ["csv", "tsv", "json"]:
        status, text, error = run("--format", fmt, *entries)
        check(status == 0 and error == "", f"{fmt} status for {frequency}: {error}")
        rows = parsed(fmt, text)
        check(len(rows) == 1, f"{fmt} one record for {frequency}")
        records[fmt] = rows[0]
    check(records["csv"] == records["tsv"] == records["json"], f"formats agree at {frequency}")
    record = records["json"]
    check(record["frequency_mhz"] == single(float(frequency)), f"frequency {frequency}")
    table, report = screen_lines(record)
    for expected in table:
        check(any(line.startswith(expected) for line in lines), f"{frequency} MHz: {expected!r}")
    start = next(i for i, line in enumerate(lines) if line.startswith("FA = "))
    for expected, actual in zip(report, lines[start:start + len(report)]):
        check(expected == actual, f"{frequency} MHz: {expected!r} != {actual!r}")
    check(record["quiet_rural_in_range"] == (float(frequency) <= 30), f"quiet rural range at {frequency}")
    check(record["galactic_in_range"] == (10 <= float(frequency)), f"galactic range at {frequency}")
    check_deciles(record, f"{frequency} MHz")
    check("business_margin_db" not in record, "no receiver columns without --receiver-nf")

# The receiver columns in every format, across both bands: a receiver below,
# near and far above the sites' noise, the S/N by default and given; the
# table's columns stay what they are without a receiver.
for frequency, bandwidth, nf, snr in [("0.3", "10", "0", None), ("14.2", "2.4", "6", "3"),
                                      ("200", "10", "12.5", "-4"), ("1000", "&H10", "40", None)]:
    entries = ["-f", frequency, "-b", bandwidth, "-n", "-170"]
    _, text, _ = run("--format", "json", *entries)
    plain = parsed("json", text)[0]
    options = ["--receiver-nf", nf] + (["--snr", snr] if snr else [])
    records = {}
    for fmt in ["csv", "tsv", "json"]:
        status, text, error = run("--format", fmt, *entries, *options)
        check(status == 0 and error == "", f"{fmt} receiver status for {frequency}: {error}")
        records[fmt] = parsed(fmt, text)[0]
    check(records["csv"] == records["tsv"] == records["json"], f"receiver formats agree at {frequency}")
    record = records["json"]
    check({k: v for k, v in record.items() if k in plain} == plain, f"table columns with a receiver at {frequency}")
    check(len(record) == len(plain) + 5 * len(RECEIVER_COLUMNS), f"receiver columns at {frequency}")
    check_receiver(record, float(nf), float(snr) if snr else 10.0, f"{frequency} MHz, NF {nf}")

# A choice of environments leaves the others' columns out of every format and
# the chosen ones as they were.
_, text, _ = run("--format", "json", "-f", "14.2", "-b", "2.4", "-n", "-170", "--receiver-nf", "6")
everything = parsed("json", text)[0]
for fmt in ["csv", "tsv", "json"]:
    status, text, error = run("--format", fmt, "-f", "14.2", "-b", "2.4", "-n", "-170", "--receiver-nf", "6",
                              "--environment", "galactic,quiet-rural")
    check(status == 0 and error == "", f"{fmt} with --environment: {error}")
    chosen = parsed(fmt, text)[0]
    expected = {k: v for k, v in everything.items()
                if not any(k.startswith(key + "_") for key in ["business", "residential", "rural"])}
    check(chosen == expected, f"{fmt} with --environment: {sorted(set(chosen) ^ set(expected))}")
# The receiver columns are the same bytes on every system: worked in the
# program's own double-double arithmetic and rounded once, correctly rounded.
status, text, _ = run("--format", "json", "-f", "46.422993", "-b", "10", "-n", "-170", "--receiver-nf", "6")
for expected in ['"quiet_rural_noise_factor_db":5.931427001953125,', '"quiet_rural_operating_noise_factor_db":8.388351094393192,',
                 '"quiet_rural_margin_db":1.1877027768712758,', '"quiet_rural_receiver_degradation_db":2.456924092440066,',
                 '"quiet_rural_noise_floor_dbm":-125.61164890560681,']:
    check(status == 0 and expected in text, f"exact receiver text {expected}")

# A sweep: both ends exactly, evenly spaced in log10 frequency, as JSON Lines.
status, text, _ = run("--sweep", "0.3:1000:9", "-b", "10", "--format", "json")
points = [read_back(json.loads(line)) for line in text.splitlines()]
frequencies = [p["frequency_mhz"] for p in points]
check(status == 0 and len(points) == 9, "sweep of 9 points")
check(frequencies[0] == single(0.3) and frequencies[-1] == 1000, f"sweep ends {frequencies}")
steps = [math.log10(b / a) for a, b in zip(frequencies, frequencies[1:])]
check(all(abs(s - math.log10(1000 / 0.3) / 8) < 1e-6 for s in steps), f"log spacing {steps}")
check("noise_factor_db" not in points[0], "no report columns without --noise")

# A long sweep is computed in chunks: its records come in frequency order, and a
# record on each side of a chunk's edge is what the one-point run gives.
status, text, _ = run("--sweep", "0.3:1000:5000", "-b", "10", "-n", "-170")
lines = text.split("\r\n")
frequencies = [float(line.split(",")[0]) for line in lines[1:-1]]
check(status == 0 and len(frequencies) == 5000, "sweep of 5000 points")
check(all(a < b for a, b in zip(frequencies, frequencies[1:])), "sweep in frequency order")
for index in [0, 2047, 2048, 4999]:
    _, single_point, _ = run("--format", "csv", "-f", lines[index + 1].split(",")[0], "-b", "10", "-n", "-170")
    check(single_point.split("\r\n")[1] == lines[index + 1], f"sweep record {index} as its own run")

# A sweep as CSV by default; a point that fails ends it after the rows before.
status, text, error = run("--sweep", "1e10:1e30:3", "-b", "10", "-n", "-170")
rows = parsed_csv(text, ",")
check(status == 1 and len(rows) == 2, f"failing sweep: status {status}, {len(rows)} rows")
check(error == "kelvo: at 1e+30 MHz: error 6 at 3546: the power density is out of range\n", repr(error))

# The man page names an environment's columns, business's for example, and the
# other environments' keys: the header and the page agree both ways.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "man", "kelvo.1.in")) as page_file:
    page = page_file.read()
_, text, _ = run("--sweep", "1:10:2", "-b", "10", "-n", "-170", "--receiver-nf", "6")
header = text.split("\r\n")[0].split(",")
documented = set(re.findall(r"\\%business_([a-z_]+)", page))
shown = {name[len("business_"):] for name in header if name.startswith("business_")}
check(documented == shown, f"business columns: only in the man page {documented - shown}, "
                           f"only in the header {shown - documented}")
for key, _ in ENVIRONMENTS:
    columns = sorted(name[len(key) + 1:] for name in header if name.startswith(key + "_"))
    check(columns == sorted(shown), f"the columns of {key}: {columns}")
    named = key == "business" or re.search(r"^\.BR? (\\%)?" + key + r"( |$)", page, re.MULTILINE)
    check(named, f"{key} in the man page")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
