#!/usr/bin/env python3
"""A sweep under hostile conditions, through the real program: a signal that
ends it while it writes into a pipe leaves whole rows only; a memory limit
that the old buffers exceeded, or a thread limit, still gives the whole
output; an allocation that fails ends the run with one line and status 1,
never an abort."""
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

KELVO = sys.argv[1]
# A sanitized program reserves its shadow memory at start, which no address
# space limit leaves room for: only the signals are tried on it.
SANITIZED = len(sys.argv) > 2 and sys.argv[2] == "sanitized"
SWEEP = ["--sweep", "0.3:1000:1000000", "-b", "10", "-n", "-170", "--receiver-nf", "6"]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def limited(kbytes):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (kbytes * 1024, kbytes * 1024))
    return apply


def signal_ends_at_a_row(signum, fmt):
    proc = subprocess.Popen([KELVO, *SWEEP, "--format", fmt], stdout=subprocess.PIPE)
    got = proc.stdout.read(3_000_000)
    proc.send_signal(signum)
    got += proc.stdout.read()
    status = proc.wait()
    check(status == -signum, f"{fmt} {signum}: status {status}")
    check(got.endswith(b"\n"), f"{fmt} {signum}: the output ends inside a row: {got[-60:]!r}")


for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    for fmt in ("csv", "json"):
        signal_ends_at_a_row(signum, fmt)

if SANITIZED:
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)

small = ["--sweep", "0.3:1000:20000", "-b", "10", "-n", "-170", "--receiver-nf", "6", "--format", "json"]
whole = subprocess.run([KELVO, *small], capture_output=True, check=True).stdout

# The buffers once reserved about 49 MB for this sweep.
run = subprocess.run([KELVO, *small], capture_output=True, preexec_fn=limited(100_000))
check(run.returncode == 0 and run.stdout == whole, f"100 MB limit: status {run.returncode}, {run.stderr!r}")

run = subprocess.run([KELVO, *small], capture_output=True, preexec_fn=limited(2_000))
check(run.returncode in (0, 1), f"2 MB limit: status {run.returncode}")
if run.returncode == 1:
    check(run.stderr == b"kelvo: out of memory\n", f"2 MB limit: {run.stderr!r}")
else:
    check(run.stdout == whole and run.stderr == b"", f"2 MB limit: status 0 with {len(run.stdout)} bytes")

# A process limit binds a user other than root: with one process allowed, no
# worker thread can be made and the calling thread does the whole sweep.
# The build tree may be one that only its owner can enter (a clone in /root or
# in a directory of mode 0700), so that user runs a copy in a folder of its own.
def reachable_by_others(path):
    path = os.path.abspath(path)
    while True:
        if not os.stat(path).st_mode & 0o001:
            return False
        parent = os.path.dirname(path)
        if parent == path:
            return True
        path = parent


if os.geteuid() == 0 and shutil.which("setpriv") and shutil.which("prlimit"):
    with tempfile.TemporaryDirectory() as scratch:
        os.chmod(scratch, 0o755)
        program = os.path.join(scratch, "kelvo")
        shutil.copy(KELVO, program)
        os.chmod(program, 0o755)
        if not reachable_by_others(scratch):
            print(f"skipped the thread limit: user nobody cannot reach {scratch}")
        else:
            run = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                  "prlimit", "--nproc=1", program, *small], capture_output=True)
            check(run.returncode == 0 and run.stdout == whole,
                  f"thread limit: status {run.returncode}, {run.stderr!r}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
