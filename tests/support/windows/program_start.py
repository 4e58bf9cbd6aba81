"""Starting a Windows program under the emulator, for the check scripts
(python3) and, as a command, for ctest and shell scripts. About one start in
some thousands under wine ends with status 1 before the program runs (wine's
own fault: most often with a program that imports SHELL32, as kelvo.exe does,
now and then with any), while kelvo and the test programs write something in
every run that ends with status 1. A run that ends so and wrote nothing at all
is said in the test's output and started once more; a run that wrote anything
is the program's own and stands.

As a command, it runs its arguments by that rule and passes on what they
write as they write it, and their status:
    python3 program_start.py COMMAND [ARG]..."""
import os
import subprocess
import sys
import threading


def say_retrying(command, note):
    print(f"wine failed to start {' '.join(map(str, command))} (status 1, no output at all), retrying",
          file=note, flush=True)


def run_program(command, note=sys.stdout, **options):
    """A finished subprocess.run of command with its output captured."""
    done = subprocess.run(command, capture_output=True, **options)
    if done.returncode == 1 and not done.stdout and not done.stderr:
        say_retrying(command, note)
        done = subprocess.run(command, capture_output=True, **options)
    return done


def relay(source, sink, written):
    """Copies a pipe to a descriptor until the pipe's end."""
    while chunk := os.read(source, 65536):
        written.set()
        while chunk:
            chunk = chunk[os.write(sink, chunk):]


def start_relayed(command, stdin):
    """The status of command, what it writes passed on to this process's own
    standard output and error; whether it wrote anything."""
    process = subprocess.Popen(command, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    written = threading.Event()
    relays = [threading.Thread(target=relay, args=(pipe.fileno(), sink, written))
              for pipe, sink in ((process.stdout, 1), (process.stderr, 2))]
    for thread in relays:
        thread.start()
    for thread in relays:
        thread.join()
    return process.wait(), written.is_set()


if __name__ == "__main__":
    command = sys.argv[1:]
    # A file on standard input is read from where it stood for the second start too.
    try:
        start = os.lseek(0, 0, os.SEEK_CUR)
    except OSError:
        start = None
    status, written = start_relayed(command, None)
    if status == 1 and not written:
        say_retrying(command, sys.stderr)
        if start is not None:
            os.lseek(0, start, os.SEEK_SET)
        status, _ = start_relayed(command, None)
    sys.exit(status if status >= 0 else 128 - status)  # a signal's number as a shell gives it
