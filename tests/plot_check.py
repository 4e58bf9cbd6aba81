#!/usr/bin/env python3
"""Runs kelvo --plot and reads the chart back: well-formed (xmllint), five
curves whose exact values (the data-* attributes) are the CSV's for the same
sweep, the stated ranges, the decile bands and the labelled lines; and the
failures: one line on standard error, status 1, nothing on standard output,
no file written and an existing one left as it was.

Usage: plot_check.py PATH_TO_KELVO"""
import csv
import io
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import xml.etree.ElementTree as ET

KELVO = os.path.abspath(sys.argv[1])
# Empty unless the program was cross-compiled: then it runs under the emulator.
EMULATOR = os.environ.get("KELVO_EMULATOR", "").split()
# How the system's program is started (tests/support/SYSTEM), as the C++ tests do.
sys.path.insert(0, os.environ.get("KELVO_TEST_SUPPORT", os.path.join(os.path.dirname(__file__), "support", "posix")))
from program_start import run_program  # noqa: E402
SVG = "{http://www.w3.org/2000/svg}"
ENVIRONMENTS = [("business", "Business", (0.3, 1000)), ("residential", "Residential", (0.3, 1000)),
                ("rural", "Rural", (0.3, 1000)), ("quiet_rural", "Quiet rural", (0.3, 30)),
                ("galactic", "Galactic", (10, 1000))]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*args, cwd=None):
    done = run_program([*EMULATOR, KELVO, *args], stdin=subprocess.DEVNULL, cwd=cwd)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def numbers(text):
    return [float(v) for v in text.split()]


def sweep_columns(*args):
    """The frequencies (Singles) and the noise factors (doubles) of a CSV sweep."""
    _, text, _ = run(*args)
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    columns = {"frequency_mhz": [single(float(row["frequency_mhz"])) for row in rows]}
    for key, _, _ in ENVIRONMENTS:
        columns[key + "_noise_factor_db"] = [float(row[key + "_noise_factor_db"]) for row in rows]
    return columns


def chart(path, where):
    check(subprocess.run(["xmllint", "--noout", path]).returncode == 0, f"{where}: xmllint")
    return ET.parse(path).getroot()


def check_chart_against_csv(root, columns, where):
    groups = root.findall(f".//{SVG}g[@class='curves']")
    check(len(groups) == 1, f"{where}: one curves group")
    frequencies = [single(f) for f in numbers(groups[0].get("data-frequency-mhz"))]
    check(frequencies == columns["frequency_mhz"], f"{where}: frequencies")
    curves = groups[0].findall(f"{SVG}g[@class='curve']")
    check([c.get("data-name") for c in curves] == [name for _, name, _ in ENVIRONMENTS], f"{where}: curves")
    for curve, (key, name, stated) in zip(curves, ENVIRONMENTS):
        check(numbers(curve.get("data-noise-factor-db")) == columns[key + "_noise_factor_db"],
              f"{where}: {name} values")
        check(tuple(numbers(curve.get("data-inside-mhz"))) == stated, f"{where}: {name} stated range")
    bands = root.findall(f".//{SVG}path[@class='decile-band']")
    check(len(bands) == 3, f"{where}: {len(bands)} decile bands, not the three man-made ones")


def step_at_split(root, where):
    """Each curve's values where it crosses the band split, read back from
    its drawn vertices at the split's abscissa, in the order drawn; the
    ordinate's scale comes from the density and receiver lines."""
    x = float(root.find(f".//{SVG}g[@class='band-split']/{SVG}line").get("x1"))
    lines = {g.get("class"): g for g in root.iter(f"{SVG}g")}
    (db1, y1), (db2, y2) = [(float(lines[c].get("data-noise-factor-db")), float(lines[c].find(f"{SVG}line").get("y1")))
                            for c in ("density-line", "receiver-line")]
    steps = {}
    for curve in root.findall(f".//{SVG}g[@class='curve']"):
        values = []
        for path in curve.findall(f"{SVG}path"):
            for vertex in path.get("d").replace("M", " ").replace("L", " ").split():
                vx, vy = (float(v) for v in vertex.split(","))
                value = db1 + (vy - y1) * (db2 - db1) / (y2 - y1)
                if abs(vx - x) < 0.006 and not (values and abs(values[-1] - value) < 1e-9):
                    values.append(value)
        steps[curve.get("data-name")] = values
    check(steps, f"{where}: no curves at the split")
    return steps


def check_step_at_split(root, names, descending, where):
    """The step is the model's own: the value at 200 MHz from the lower band's
    coefficients and at the next Single above from the upper band's, for the
    curves of the environments chosen. A pixel's hundredth is about 0.003 dB
    here, and the smallest step about 0.08 dB."""
    columns = sweep_columns("--sweep", "200:200.0000152587890625:2", "-b", "10")
    steps = step_at_split(root, where)
    for key, name, _ in ENVIRONMENTS:
        if name not in names:
            continue
        want = columns[key + "_noise_factor_db"]
        if descending:
            want = want[::-1]
        if want[0] == want[1]:  # no step: one vertex
            want = want[:1]
        got = steps.get(name, [])
        check(len(got) == len(want) and all(abs(g - w) < 0.01 for g, w in zip(got, want)),
              f"{where}: {name} steps from {want} at 200 MHz, drawn {got}")


work = tempfile.mkdtemp()
path = os.path.join(work, "chart.svg")

# The default sweep is the model's 0.3-1000 MHz at 400 points; the lines
# come with -n and --receiver-nf.
status, out, err = run("--plot", path, "-b", "10", "-n", "-170", "--receiver-nf", "6")
check((status, out, err) == (0, "", ""), f"default chart: {status} {out!r} {err!r}")
root = chart(path, "default chart")
check_chart_against_csv(root, sweep_columns("--sweep", "0.3:1000:400", "-b", "10"), "default chart")
lines = {g.get("class"): g.get("data-noise-factor-db") for g in root.iter(f"{SVG}g")}
# The receiver's line at its own noise 10 log10(fr - 1), 4.74 dB for NF 6 dB.
check(lines.get("density-line") == "34" and lines.get("receiver-line") == "4.743724225081849", f"lines {lines}")
texts = [t.text for t in root.iter(f"{SVG}text")]
check("Noise -170 dBW/Hz: Fa 34 dB" in texts, "density label")
check(any(t.startswith("Receiver's own noise, NF 6 dB:") for t in texts), "receiver label")
# The bandwidth changes no curve: the title leaves it out, and the legend
# gives the density's noise power in it.
check("Man-made and galactic radio noise" in texts, "title")
check(root.find(f"{SVG}title").text == "Man-made and galactic radio noise", "no bandwidth in the title")
check(any("dBW in 10 kHz" in (t or "") for t in texts), "noise power in the bandwidth in the legend")
# The curves step at the band split: the model's two values at 200 MHz.
check(root.find(f".//{SVG}g[@class='band-split']") is not None, "band split")
check_step_at_split(root, [name for _, name, _ in ENVIRONMENTS], False, "default chart")
# Descending, and for a choice of environments, whose curves take their own rows' values.
status, out, err = run("--plot", path, "--sweep", "1000:10:90", "-b", "10", "-n", "-170", "--receiver-nf", "6",
                       "--environment", "galactic,residential")
check((status, out, err) == (0, "", ""), f"descending chart: {status} {out!r} {err!r}")
check_step_at_split(chart(path, "descending chart"), ["Residential", "Galactic"], True, "descending chart")

# Behind losses the line is the system's own noise, named with the losses,
# and each curve's crossover is the one --crossover writes.
system = ("--receiver-nf", "6", "--antenna-loss", "3", "--line-loss", "2", "--line-temperature", "320")
status, out, err = run("--plot", path, "-b", "10", *system)
check((status, out, err) == (0, "", ""), f"chart with losses: {status} {out!r} {err!r}")
root = chart(path, "chart with losses")
_, crossings, _ = run("--crossover", *system)
expected = {row["environment"]: row["crossover_mhz"] for row in csv.DictReader(io.StringIO(crossings, newline=""))}
marked = {g.get("data-name"): g.get("data-mhz") for g in root.iter(f"{SVG}g") if g.get("class") == "crossover"}
names = {name: key for key, name, _ in ENVIRONMENTS}
check({names[n]: v for n, v in marked.items()} == expected, f"crossovers {marked} against {expected}")
text = " ".join(t.text or "" for t in root.iter(f"{SVG}text"))
check("System's own noise, NF 6 dB, antenna loss 3 dB at 290 K, line loss 2 dB at 320 K" in text, "system line label")

# At NF 0 the receiver adds no noise: no line, and the legend says so.
status, out, err = run("--plot", path, "-b", "10", "--receiver-nf", "0")
check((status, out, err) == (0, "", ""), f"NF 0 chart: {status} {out!r} {err!r}")
root = chart(path, "NF 0 chart")
check(root.find(f".//{SVG}g[@class='receiver-line']") is None, "no receiver line at NF 0")
check(any((t.text or "").startswith("Receiver NF 0 dB: it adds no") for t in root.iter(f"{SVG}text")),
      "the legend on NF 0")

# A noise figure among the subnormals is labelled with its own digits, as a
# normal one is; dividing it by a power of ten that underflows gave "inf".
for nf, shown in (("5e-324", "5×10⁻³²⁴"), ("1e-320", "10⁻³²⁰"), ("4.9e-300", "4.9×10⁻³⁰⁰")):
    status, out, err = run("--plot", path, "--receiver-nf", nf)
    check((status, out, err) == (0, "", ""), f"NF {nf} chart: {status} {out!r} {err!r}")
    texts = [t.text or "" for t in chart(path, f"NF {nf} chart").iter(f"{SVG}text")]
    label = [t for t in texts if t.startswith("Receiver's own noise, NF ") and " kT0" in t]
    check(len(label) == 1 and label[0].startswith(f"Receiver's own noise, NF {shown} dB: "), f"NF {nf}: {label}")
    check(not any("inf" in t for t in texts), f"NF {nf}: inf in {texts}")

# A sweep of its own, descending and inside one band, without lines; an
# existing chart is replaced.
status, out, err = run("--plot", path, "--sweep", "250:&H64:33", "--bandwidth=2.5")
check((status, out, err) == (0, "", ""), f"own sweep: {status} {out!r} {err!r}")
root = chart(path, "own sweep")
check_chart_against_csv(root, sweep_columns("--sweep", "250:&H64:33", "-b", "2.5"), "own sweep")
check(not any(g.get("class") in ("density-line", "receiver-line") for g in root.iter(f"{SVG}g")),
      "no lines without -n and --receiver-nf")
# Without -b the title names no bandwidth: the curves are the same at any.
status, out, err = run("--plot", path, "--sweep", "250:&H64:33")
check((status, out, err) == (0, "", ""), f"chart without -b: {status} {out!r} {err!r}")
root = chart(path, "chart without -b")
check_chart_against_csv(root, sweep_columns("--sweep", "250:&H64:33", "-b", "2.5"), "chart without -b")
check(root.find(f"{SVG}title").text == "Man-made and galactic radio noise", "title without a bandwidth")

# A choice of environments: their curves alone, with their values and bands.
status, out, err = run("--plot", path, "-b", "10", "--environment", "galactic,rural")
check((status, out, err) == (0, "", ""), f"chosen environments: {status} {out!r} {err!r}")
root = chart(path, "chosen environments")
columns = sweep_columns("--sweep", "0.3:1000:400", "-b", "10")
curves = root.findall(f".//{SVG}g[@class='curve']")
check([c.get("data-name") for c in curves] == ["Rural", "Galactic"], "chosen curves")
check([numbers(c.get("data-noise-factor-db")) for c in curves]
      == [columns["rural_noise_factor_db"], columns["galactic_noise_factor_db"]], "chosen curves' values")
check(len(root.findall(f".//{SVG}path[@class='decile-band']")) == 1, "rural's band alone")

# "-" is standard output: the same chart, and no file named "-".
with open(path) as f:
    written = f.read()
status, out, err = run("--plot", "-", "-b", "10", "--environment", "galactic,rural", cwd=work)
check((status, err) == (0, "") and out == written, f"chart on standard output: {status} {err!r}")
check(not os.path.exists(os.path.join(work, "-")), "no file named '-'")

# A name whose last component is ".svg" alone has no name of its own, after
# any of the system's separators: refused, and nothing written. On POSIX a
# backslash is a character of the name.
windows = KELVO.endswith(".exe")
os.mkdir(os.path.join(work, "sub"))
nameless = [".svg", "sub/.svg", "sub/.SVG"] + (["sub\\.svg", "C:.svg"] if windows else [])
for name in nameless:
    status, out, err = run("--plot", name, cwd=work)
    check((status, out, err) == (2, "", f"kelvo: invalid value '{name.replace(chr(92), chr(92) * 2)}' for --plot: "
                                        "the file needs a name of its own before .svg, such as chart.svg "
                                        "(try 'kelvo --help')\n"), f"nameless {name!r}: {status} {err!r}")
check(sorted(os.listdir(os.path.join(work, "sub"))) == [], "nothing written for a nameless chart")
if not windows:
    status, out, err = run("--plot", "sub\\.svg", cwd=work)
    check((status, out, err) == (0, "", "") and os.path.isfile(os.path.join(work, "sub\\.svg")),
          f"a backslash in a POSIX name: {status} {err!r}")
    os.remove(os.path.join(work, "sub\\.svg"))
shutil.rmtree(os.path.join(work, "sub"))

# Failures leave what was there: a point that raises an error, a directory
# that does not exist, a target that is a directory.
with open(path, "w") as f:
    f.write("kept")
status, out, err = run("--plot", path, "--sweep", "1e10:1e30:3", "-b", "10", "-n", "-170")
check((status, out) == (1, ""), f"failing point: {status} {out!r}")
check(err == "kelvo: at 1e+30 MHz: error 6 at 3546: the power density is out of range\n", repr(err))
check(open(path).read() == "kept", "the existing file after a failing point")
missing = os.path.join(work, "no-such-dir", "chart.svg")
status, out, err = run("--plot", missing, "-b", "10")
check((status, out) == (1, "") and err.startswith(f"kelvo: {missing}: ") and err.count("\n") == 1,
      f"missing directory: {status} {err!r}")
# A line end in a name and a FIFO are POSIX file-system matters; the Windows
# program (run under wine) has neither.
if not KELVO.endswith(".exe"):
    # A name with a line end and an escape sequence shows them escaped, on one line.
    status, out, err = run("--plot", "no-such\n\033[2J/chart.svg", "-b", "10", cwd=work)
    check((status, out, err) == (1, "", "kelvo: no-such\\n\\033[2J/chart.svg: cannot create a temporary file beside it: "
                                      "No such file or directory\n"), f"name with control bytes: {status} {err!r}")
    # A FIFO whose reader goes away during the write: as a filter ends when its
    # reader has gone, by SIGPIPE and without a line.
    fifo = os.path.join(work, "fifo.svg")
    os.mkfifo(fifo)
    def read_one_byte():
        with open(fifo, "rb") as reader:
            reader.read(1)

    reader = threading.Thread(target=read_one_byte)
    reader.start()
    status, out, err = run("--plot", fifo, "--sweep", "0.3:1000:2000", "-b", "10")
    if reader.is_alive():  # the FIFO was never opened: release the waiting reader
        try:
            os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass
    reader.join()
    os.remove(fifo)
    check((status, out, err) == (-signal.SIGPIPE, "", ""), f"FIFO without its reader: {status} {err!r}")
folder = os.path.join(work, "folder.svg")
os.mkdir(folder)
status, out, err = run("--plot", folder, "-b", "10")
check((status, out) == (1, "") and err.startswith(f"kelvo: {folder}: ") and err.count("\n") == 1,
      f"directory as target: {status} {err!r}")
check(sorted(os.listdir(work)) == ["chart.svg", "folder.svg"] and open(path).read() == "kept",
      "no file left behind")

os.remove(path)
os.rmdir(folder)
os.rmdir(work)
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
