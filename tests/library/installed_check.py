"""The library as installed by `cmake --install` into a fresh prefix, used as
a C program would: the README's "Use from C" example built with
`pkg-config --cflags --libs kelvo`, and a CMake project that finds the
package and writes every column of a request with every option (linked
shared and static). Each figure must be the one the program's CSV gives for
the same points, a single read back as a float and a double as a double.
Usage: installed_check.py CMAKE BUILD LIBDIR KELVO SOURCE PKG_CONFIG CC"""
import csv
import io
import os
import re
import struct
import subprocess
import sys
import tempfile

cmake, build, libdir, kelvo, source, pkg_config, cc = sys.argv[1:8]
OPTIONS = ["-b", "12.5", "-n", "-170", "--receiver-nf", "4", "--snr", "12", "--antenna-loss", "1.5",
           "--antenna-temperature", "250", "--line-loss", "2", "--line-temperature", "310",
           "--max-degradation", "1"]


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def single(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def same_rows(ours, program, what):
    """Each cell of ours equals the program's as its value, not its text: a
    single's as a float, a double's as a double."""
    types, *ours = list(csv.reader(io.StringIO(ours)))
    program = list(csv.reader(io.StringIO(program)))
    if ours[0] != program[0]:
        sys.exit(f"{what}: the columns differ from the CSV's:\n{ours[0]}\n{program[0]}")
    if len(ours) != len(program):
        sys.exit(f"{what}: {len(ours) - 1} rows, the CSV {len(program) - 1}")
    for row, (a, b) in enumerate(zip(ours[1:], program[1:]), 1):
        for name, kind, x, y in zip(ours[0], types, a, b):
            if kind == "f" or not x or not y:
                equal = x == y
            else:
                equal = single(x) == single(y) if kind == "s" else float(x) == float(y)
            if not equal:
                sys.exit(f"{what}, row {row}, {name}: {x!r}, the CSV {y!r}")


with tempfile.TemporaryDirectory() as prefix:
    run(cmake, "--install", build, "--prefix", prefix)
    environment = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, libdir, "pkgconfig"),
                       LD_LIBRARY_PATH=os.path.join(prefix, libdir))

    # The README's example, built with pkg-config's words.
    example = run(sys.executable, os.path.join(source, "tests/library/readme_example.py"),
                  os.path.join(source, "README.md"), "Use from C", "c")
    c_file = os.path.join(prefix, "rural.c")
    open(c_file, "w").write(example)
    flags = run(pkg_config, "--cflags", "--libs", "kelvo", env=environment).split()
    run(cc, "-std=c99", "-Wall", "-Werror", "-o", os.path.join(prefix, "rural"), c_file, *flags)
    printed = run(os.path.join(prefix, "rural"), env=environment)
    got = [tuple(map(float, re.findall(r"Fa (\S+) dB, margin (\S+) dB", line)[0])) for line in printed.splitlines()]
    table = run(kelvo, "--frequencies", "-", "-b", "10", "--receiver-nf", "6", "--environment", "rural",
                input="30\n100\n400\n")
    want = [(float(r["rural_noise_factor_db"]), float(r["rural_margin_db"])) for r in csv.DictReader(io.StringIO(table))]
    if got != want:
        sys.exit(f"the README's C example printed {got}, the CSV has {want}")

    # A CMake project: find_package(kelvo), every column, shared and static.
    project = os.path.join(prefix, "project")
    run(cmake, "-S", os.path.join(source, "tests/library/find_package"), "-B", project,
        "-DCMAKE_PREFIX_PATH=" + prefix, "-DCMAKE_BUILD_TYPE=Release")
    run(cmake, "--build", project)
    frequencies = ["0.3", "2.5", "100", "199.99", "200", "450.5", "1000", "3000"]
    program = run(kelvo, "--frequencies", "-", *OPTIONS, input="\n".join(frequencies) + "\n").replace("\r\n", "\n")
    sweep = run(kelvo, "--sweep", "0.25:1024:37", *OPTIONS).replace("\r\n", "\n")
    for binary in ("all_columns", "all_columns_static"):
        path = os.path.join(project, binary)
        same_rows(run(path, "list", *frequencies, env=environment), program, binary + " list")
        same_rows(run(path, "sweep", "0.25", "1024", "37", env=environment), sweep, binary + " sweep")
print("the installed library's figures are the CSV's")
