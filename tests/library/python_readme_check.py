"""The README's "Use from Python" example, run by the Python the module is
built for against the module as `cmake --install` puts it in a fresh prefix:
its figures must be the program's CSV's, and its failing point the
program's error.
Usage: python_readme_check.py CMAKE BUILD MODULE_DIR KELVO SOURCE"""
import csv
import io
import os
import re
import subprocess
import sys
import tempfile

cmake, build, module_dir, kelvo, source = sys.argv[1:6]
sys.path.insert(0, os.path.join(source, "tests/library"))
with tempfile.TemporaryDirectory() as prefix:
    subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, capture_output=True)
    example = subprocess.run([sys.executable, os.path.join(source, "tests/library/readme_example.py"),
                              os.path.join(source, "README.md"), "Use from Python", "python"],
                             check=True, capture_output=True, text=True).stdout
    environment = dict(os.environ, PYTHONPATH=os.path.join(prefix, module_dir))
    printed = subprocess.run([sys.executable, "-c", example], check=True, capture_output=True, text=True,
                             env=environment).stdout.splitlines()
rows = subprocess.run([kelvo, "--sweep", "1:1000:4", "-b", "10", "--receiver-nf", "6", "--environment", "rural"],
                      check=True, capture_output=True, text=True).stdout
expected = [f"{float(r['frequency_mhz']):g} MHz: rural Fa {float(r['rural_noise_factor_db']):.2f} dB, "
            f"margin {float(r['rural_margin_db']):.2f} dB" for r in csv.DictReader(io.StringIO(rows))]
failure = subprocess.run([kelvo, "-f", "1e30", "-b", "10", "-n", "-170", "--format", "csv"],
                         capture_output=True, text=True).stderr
number, place, words = re.match(r"kelvo: at \S+ MHz: error (\d+) at (\d+): (.*)", failure).groups()
expected.append(f"{number} {place} {words}")
if printed != expected:
    sys.exit("the README's Python example printed\n" + "\n".join(printed) + "\nnot\n" + "\n".join(expected))
print("the README's Python example prints the program's figures")
