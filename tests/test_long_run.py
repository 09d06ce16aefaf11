"""The simulated device left running: polling it for a long time costs no memory.

A notebook or the demo polls the simulated device for hours without ever clearing its journal;
the journal is off unless a test turns it on, so those polls leave nothing behind. Measured in a
child process, which starts with the journal off as any user's process does.
"""
import os
import subprocess
import sys
import textwrap

from conftest import UNDER_ASAN

TIMEOUT = 600
LIMIT = 2 * 1024 * 1024

SCRIPT = """
    import sys
    import ZelSimControl as sim
    import ZelStreamsPyth as zel

    def rss():
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
        raise RuntimeError("no VmRSS")

    polls, reads, journaling = (int(a) for a in sys.argv[1:4])
    sim.set_journaling(bool(journaling))
    sim.set_value("stream.flood", 1)
    sim.set_value("frame.width", 64)
    sim.set_value("frame.height", 48)
    sensor = zel.ZelSensor("")
    depth = sensor.CreateDepthStream()
    tracking = sensor.CreateFeaturesTrackingStream()
    depth.Start()
    tracking.Start()

    def run(polls, reads):
        for _ in range(polls):
            depth.GetFrame()
        for _ in range(reads // 2):
            frame = tracking.GetFrame()
            frame.ParsedData
            frame.ProcessedData

    run(20000, 20000)  # the allocators settle
    before = rss()
    run(polls, reads)
    after = rss()
    depth.Stop()
    tracking.Stop()
    print(after - before)
"""


def grown(polls, reads, journaling):
    """Bytes of resident memory that `polls` frame requests and `reads` key-point record reads add."""
    env = dict(os.environ)
    if UNDER_ASAN:
        # The sanitizer keeps freed blocks back for a while; with no quarantine resident memory
        # follows what the process holds.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
    result = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(SCRIPT), str(polls), str(reads), str(int(journaling))],
        capture_output=True, text=True, timeout=TIMEOUT, env=env,
    )
    assert result.returncode == 0, result.stderr[-3000:]
    return int(result.stdout.split()[-1])


def test_polling_for_a_long_time_keeps_memory_flat():
    growth = grown(300_000, 100_000, journaling=False)
    assert growth <= LIMIT, f"resident memory grew by {growth / 2**20:.1f} MiB"


def test_the_measurement_sees_a_journal_that_records_the_polls():
    # The same run with the journal turned on: the growth the measurement above would see if
    # the journal recorded polls by default.
    growth = grown(300_000, 100_000, journaling=True)
    assert growth > 4 * LIMIT, f"resident memory grew by {growth / 2**20:.1f} MiB only"
