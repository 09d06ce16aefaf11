"""The README's demo runs to its end on the simulated device."""
import os
import subprocess
import sys
from pathlib import Path

DEMO = Path(__file__).resolve().parent.parent / "demo.py"


def test_demo_runs_to_its_end():
    done = subprocess.run([sys.executable, str(DEMO)], capture_output=True, text=True, timeout=120,
                          env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[-1] == "sensor Uninitialized, Disconnected"
    for start in ("calibration ", "stereo frame ", "IMU frame ", "point cloud frame ", "SLAM frame "):
        assert any(line.startswith(start) for line in lines), start
