#!/usr/bin/env python3
"""The native program on an 80x25 pseudo-terminal, typed at key by key.

Usage: native_screen.py KELVO KEY...  (a key is one character or Enter,
Backspace, Escape, ArrowLeft, Ctrl+C). Each key is typed once the program
waits for one with nothing left to read: it sleeps again (its count of
voluntary context switches moved on) in a poll without a time limit.
Prints {"bytes": base64 of everything written to the terminal, "status":
exit status, 128 + N after signal N} as JSON.
"""
import base64
import fcntl
import json
import os
import pty
import select
import struct
import sys
import termios
import time

KEYS = {'Enter': b'\r', 'Backspace': b'\x7f', 'Escape': b'\x1b', 'ArrowLeft': b'\x1b[D', 'Ctrl+C': b'\x03'}
POLL_CALLS = {'7', '271'}  # poll and ppoll on x86-64
FOREVER = {'0xffffffff', '0xffffffffffffffff'}  # -1
LIMIT_S = 20


def switches(pid):
    with open(f'/proc/{pid}/status') as status:
        for line in status:
            if line.startswith('voluntary_ctxt_switches:'):
                return int(line.split()[1])
    return -1


def waits_for_key(pid):
    try:
        with open(f'/proc/{pid}/syscall') as syscall:
            fields = syscall.read().split()
    except OSError:
        return False
    if not fields or fields[0] not in POLL_CALLS:
        return False
    # poll's third argument is its time limit in ms, ppoll's a pointer to one.
    return fields[3] in FOREVER if fields[0] == '7' else fields[3] == '0x0'



def main():
    kelvo, keys = sys.argv[1], sys.argv[2:]
    pid, master = pty.fork()
    if pid == 0:
        os.environ.update({'TERM': 'xterm-256color', 'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8'})
        os.execv(kelvo, [kelvo])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
    written = bytearray()
    ended = False

    def drain(wait_s):
        nonlocal ended
        while not ended and select.select([master], [], [], wait_s)[0]:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                chunk = b''
            if not chunk:
                ended = True
            written.extend(chunk)
            wait_s = 0

    status = None

    # A poll that finds the child ended reaps it: its status is kept here, since
    # no later wait can have it.
    def reap(flags):
        nonlocal status
        if status is None:
            got, result = os.waitpid(pid, flags)
            if got == pid:
                status = result
        return status is not None

    def settle(before):
        deadline = time.monotonic() + LIMIT_S
        while time.monotonic() < deadline:
            drain(0.005)
            if ended or reap(os.WNOHANG):
                return False
            if switches(pid) > before and waits_for_key(pid):
                drain(0)
                return True
        raise SystemExit('native_screen: the program did not wait for a key in time')

    running = settle(-1)
    for key in keys:
        if not running:
            break
        before = switches(pid)
        os.write(master, KEYS.get(key, key.encode()))
        running = settle(before)
    if running:
        raise SystemExit('native_screen: the program still waits for keys after the last one')
    reap(0)
    # Once the child has ended, the terminal's last bytes are there to read and
    # then its end (EIO): read up to that end, not for a guessed while.
    deadline = time.monotonic() + LIMIT_S
    while not ended and time.monotonic() < deadline:
        drain(deadline - time.monotonic())
    code = os.waitstatus_to_exitcode(status)
    json.dump({'bytes': base64.b64encode(bytes(written)).decode(), 'status': code if code >= 0 else 128 - code},
              sys.stdout)


if __name__ == '__main__':
    main()
