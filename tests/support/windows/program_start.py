"""Starting the Windows program from a check script (python3), through the
emulator. About one start in a few thousand under wine ends with status 1
before the program runs (wine's own fault, seen with any program that imports
SHELL32), while kelvo writes something in every run that ends with status 1:
a run that ends so and wrote nothing at all is said in the test's output and
started once more. A run that wrote anything is the program's own and stands.

As a command (for shell scripts), it runs its arguments by the same rule, its
standard input being a file, then passes on what they wrote and their status:
    python3 program_start.py COMMAND [ARG]... < FILE"""
import os
import subprocess
import sys


def run_program(command, note=sys.stdout, **options):
    """A finished subprocess.run of command with its output captured."""
    stdin = options.get("stdin")
    start = stdin.tell() if hasattr(stdin, "seekable") and stdin.seekable() else None
    done = subprocess.run(command, capture_output=True, **options)
    if done.returncode == 1 and not done.stdout and not done.stderr:
        print(f"wine failed to start {' '.join(map(str, command))} (status 1, no output at all), retrying",
              file=note, flush=True)
        if start is not None:
            stdin.seek(start)
        done = subprocess.run(command, capture_output=True, **options)
    return done


if __name__ == "__main__":
    # The note goes to standard error, which the calling script leaves to the test.
    with os.fdopen(os.dup(0), "rb") as given:
        done = run_program(sys.argv[1:], note=sys.stderr, stdin=given)
    sys.stdout.buffer.write(done.stdout)
    sys.stdout.flush()
    sys.stderr.buffer.write(done.stderr)
    sys.exit(done.returncode)
