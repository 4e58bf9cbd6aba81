"""Starting the built program from a check script (python3): a plain
subprocess run, standard output and standard error captured."""
import subprocess


def run_program(command, **options):
    """A finished subprocess.run of command with its output captured."""
    return subprocess.run(command, capture_output=True, **options)
