"""A Python script run in a process of its own, for the tests whose failure may be a crash, a
hang or an exit rather than an exception."""
import os
import subprocess
import sys
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))


def run_script(script, timeout):
    """Runs `script` in a Python process of its own, with this folder first on its path. The
    process must end within `timeout` seconds, with exit code 0, after printing "ok" (a crash, a
    hang or a failed assertion fails it); returns the finished process."""
    prelude = f"import sys\nsys.path.insert(0, {HERE!r})\n"
    result = subprocess.run([sys.executable, "-c", prelude + textwrap.dedent(script)], capture_output=True,
                            text=True, timeout=timeout)
    assert result.returncode == 0, result.stderr[-3000:]
    assert result.stdout.splitlines()[-1:] == ["ok"], result.stdout[-3000:]
    return result
