"""The Python module's figures for 10^6 frequencies in one call against the
program's 10^6-point CSV sweep to /dev/null, the same grid and options, in
one run: each measured three times in turn, the best kept, CPU time (user
plus system, the workers' included) and wall time. The module's call makes
no text; the program's sweep formats every figure.
Usage: /usr/bin/python3 bench/module_vs_sweep.py [KELVO] [MODULE_DIR] [POINTS]
(default build/kelvo, build/python, 1000000)"""
import os
import resource
import subprocess
import sys
import time

kelvo_program = sys.argv[1] if len(sys.argv) > 1 else "build/kelvo"
sys.path.insert(0, sys.argv[2] if len(sys.argv) > 2 else "build/python")
points = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000

import kelvo  # noqa: E402

CASES = {
    "table": ([], {}),
    "receiver and report": (["-n", "-170", "--receiver-nf", "6"], {"noise": -170, "receiver_nf": 6}),
}


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def cpu_of_self():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def program_run(arguments):
    before, start = cpu_of_children(), time.perf_counter()
    with open(os.devnull, "wb") as null:
        subprocess.run([kelvo_program, "--sweep", f"0.3:1000:{points}", "-b", "10", *arguments], stdout=null,
                       check=True)
    return cpu_of_children() - before, time.perf_counter() - start


def module_call(options):
    before, start = cpu_of_self(), time.perf_counter()
    kelvo.sweep(0.3, 1000, points, 10, **options)
    return cpu_of_self() - before, time.perf_counter() - start


print(f"{points} points, {os.cpu_count()} processors here, best of three (interleaved)")
for name, (arguments, options) in CASES.items():
    program, module = [], []
    for _ in range(3):
        program.append(program_run(arguments))
        module.append(module_call(options))
    p_cpu, p_wall = min(c for c, _ in program), min(w for _, w in program)
    m_cpu, m_wall = min(c for c, _ in module), min(w for _, w in module)
    print(f"{name:20}  program CSV sweep: CPU {p_cpu:6.3f} s, wall {p_wall:6.3f} s   "
          f"module, one call: CPU {m_cpu:6.3f} s, wall {m_wall:6.3f} s   CPU ratio {m_cpu / p_cpu:.2f}")
