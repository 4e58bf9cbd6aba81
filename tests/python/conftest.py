"""The module under test is the build's (PYTHONPATH), the program to compare
with is KELVO_PROGRAM, the dialogue fixtures are KELVO_FIXTURES."""
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def program():
    path = os.environ.get("KELVO_PROGRAM")
    if not path:
        pytest.fail("KELVO_PROGRAM names no kelvo program to compare with")
    return path


@pytest.fixture(scope="session")
def run(program):
    """The program's run: (stdout, stderr, status)."""

    def run_program(*arguments, input=None):
        done = subprocess.run([program, *arguments], input=input, capture_output=True)
        return done.stdout.decode("utf-8", "surrogateescape"), done.stderr.decode(), done.returncode

    return run_program
