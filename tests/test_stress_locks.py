"""The stress run of the module's own locks (stress_locks.py), short, in a process of its own:
threads, callables on the device's threads and SIGALRM handlers register callables, inject into one
frame object and fill shared records; the run must end within its time limit with every count
agreeing. Its own watchdog dumps every thread's stack when it hangs."""
import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
SECONDS = 5  # the stress itself; quiescing and the checks take a few seconds more
WATCHDOG = 180  # the script's own: it dumps the stacks and exits 1
LIMIT = 400  # this process's, in case the watchdog itself never fires


def test_the_stress_of_the_locks_ends_with_every_count_agreeing():
    command = [sys.executable, os.path.join(HERE, "stress_locks.py"), "--seconds", str(SECONDS), "--seed", "1",
               "--watchdog", str(WATCHDOG)]
    try:
        result = subprocess.run(command, capture_output=True, text=True, timeout=LIMIT)
    except subprocess.TimeoutExpired as hang:
        # What the process wrote before it was killed, as bytes.
        written = [(part or b"").decode(errors="backslashreplace") if isinstance(part, bytes) else part or ""
                   for part in (hang.stdout, hang.stderr)]
        pytest.fail(("the stress never ended:\n" + "\n".join(written))[-30000:])
    assert result.returncode == 0, (result.stdout + "\n" + result.stderr)[-30000:]
    assert result.stdout.splitlines()[-1:] == ["no disagreement"], result.stdout[-30000:]
