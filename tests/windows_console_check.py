#!/usr/bin/env python3
"""The Windows program on a console: wine's console on a pseudo-terminal.
Typed keys (an edit with Backspace and the Left arrow among them) give the
report, and Ctrl+C at a prompt stops the run silently with the status of a
Windows program ended by Ctrl+C (STATUS_CONTROL_C_EXIT, of which the emulator
passes on the low byte). The console draws its own screen with its own escape
sequences, so the report is looked for as text.

Usage: windows_console_check.py PATH_TO_KELVO_EXE"""
import os
import pty
import re
import select
import signal
import struct
import sys
import fcntl
import termios
import time

KELVO = sys.argv[1]
EMULATOR = os.environ.get("KELVO_EMULATOR", "").split()
STATUS_CONTROL_C_EXIT = 0xC000013A
failures = []


class Console:
    def __init__(self):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # The size is set before the console can read it: from the parent
            # it would race with the start.
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
            os.execvp(EMULATOR[0] if EMULATOR else KELVO, [*EMULATOR, KELVO])
        self.seen = b""
        self.ended = False  # the terminal's other side is closed

    def read_until(self, pattern, seconds=60):
        """Reads until the text without escape sequences shows the pattern."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if re.search(pattern, self.text()):
                return True
            ready, _, _ = select.select([self.fd], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    self.ended = True
                    break
                self.seen += chunk
        return re.search(pattern, self.text()) is not None

    def text(self):
        return re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>]", b"", self.seen).decode(
            "utf-8", "replace")

    def type(self, keys):
        for key in keys:
            os.write(self.fd, key)
            time.sleep(0.15)

    def status(self, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            # Keep the terminal drained; once it is closed, nothing paces the
            # polls but a short sleep.
            if self.ended:
                time.sleep(0.05)
            else:
                self.read_until(r"(?!)", 0.2)
            pid, raw = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                return os.waitstatus_to_exitcode(raw)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None


def typed_run():
    console = Console()
    if not console.read_until(r"ENTER FREQUENCY \(MHZ\)\?"):
        failures.append("typed run: no first prompt:\n" + console.text())
        return
    # 1, x, Backspace, 00: 100. Then 10, 5, Left (which erases as Backspace does).
    console.type([b"1", b"x", b"\x7f", b"0", b"0", b"\r"])
    if not console.read_until(r"ENTER BANDWIDTH \(KHZ\)\?"):
        failures.append("typed run: no bandwidth prompt:\n" + console.text())
        return
    console.type([b"1", b"0", b"5", b"\x1b[D", b"\r"])
    if not console.read_until(r"ENTER NOISE \(-DBW/HZ\)\?"):
        failures.append("typed run: no noise prompt:\n" + console.text())
        return
    console.type([b"-", b"1", b"7", b"0", b"\r"])
    for line in ("FA =  34 DB>TKO", "NOISE =  2.24 UV", "FIELD STRENGTH =  7.26 UV/M"):
        if not console.read_until(re.escape(line), 30):
            failures.append(f"typed run: no '{line}' in:\n" + console.text())
    status = console.status()
    if status != 0:
        failures.append(f"typed run: status {status}")


def interrupted_run():
    console = Console()
    if not console.read_until(r"ENTER FREQUENCY \(MHZ\)\?"):
        failures.append("interrupted run: no first prompt:\n" + console.text())
        return
    console.type([b"1", b"2"])
    console.type([b"\x03"])
    status = console.status()
    if status != STATUS_CONTROL_C_EXIT & 0xFF:
        failures.append(f"interrupted run: status {status}, not the low byte of STATUS_CONTROL_C_EXIT")
    if "ENTER BANDWIDTH" in console.text():
        failures.append("interrupted run: went on after Ctrl+C:\n" + console.text())


typed_run()
interrupted_run()
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
