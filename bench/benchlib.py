"""What the benchmarks share: the floor extension (built here on first use), interleaved rounds
with their best and median, and the process's resident memory.

The floor (bench/floor.cpp) is compiled with the module's flags (-O3, C++17, hidden symbols) and
the binding library of the running interpreter's environment, into bench/build/, which is kept
out of the repository and the package.
"""
import os
import pathlib
import statistics
import subprocess
import sys
import sysconfig

HERE = pathlib.Path(__file__).resolve().parent
BUILD = HERE / "build"
SOURCE = HERE / "floor.cpp"
FLAGS = ["-O3", "-DNDEBUG", "-std=gnu++17", "-fPIC", "-fvisibility=hidden", "-shared", "-pthread"]


def floor_module():
    """Imports the floor extension, compiling it first when it is missing or older than its source."""
    import pybind11

    target = BUILD / ("zel_bench_floor" + sysconfig.get_config_var("EXT_SUFFIX"))
    if not target.exists() or target.stat().st_mtime < SOURCE.stat().st_mtime:
        BUILD.mkdir(exist_ok=True)
        compiler = os.environ.get("CXX", "g++")
        includes = [f"-I{pybind11.get_include()}", f"-I{sysconfig.get_paths()['include']}"]
        command = [compiler, *FLAGS, *includes, str(SOURCE), "-o", str(target)]
        print("building the floor:", " ".join(command), file=sys.stderr)
        subprocess.run(command, check=True)
    if str(BUILD) not in sys.path:
        sys.path.insert(0, str(BUILD))
    import zel_bench_floor

    return zel_bench_floor


def interleave(rounds, measures):
    """Runs each measure once per round, alternating their order from round to round; returns
    {name: [figure per round]}."""
    results = {name: [] for name in measures}
    names = list(measures)
    for index in range(rounds):
        for name in names if index % 2 == 0 else reversed(names):
            results[name].append(measures[name]())
    return results


def load_note():
    """The machine's load averages (1, 5 and 15 minutes) and its processor count: figures taken
    while other work runs are worth less."""
    one, five, fifteen = os.getloadavg()
    return f"load {one:.2f} {five:.2f} {fifteen:.2f} on {os.cpu_count()} processors"


def print_header(unit):
    print(f"{'figure':<34} {'floor best':>12} {'median':>10} {'module best':>12} {'median':>10} "
          f"{'ratio best':>11} {'median':>8}   ({unit}; {load_note()})")


def print_row(label, floor, module, higher_is_better):
    """One figure beside its floor. The ratio is module/floor for times and floor/module for
    rates, so a figure worse than its floor is always above 1 (a rate's share of the floor is
    printed too)."""
    pick = max if higher_is_better else min
    floor_best, module_best = pick(floor), pick(module)
    floor_median, module_median = statistics.median(floor), statistics.median(module)
    if higher_is_better:
        ratios = floor_best / module_best, floor_median / module_median
        share = f"   module/floor {module_best / floor_best:.2f} (best) {module_median / floor_median:.2f} (median)"
    else:
        ratios = module_best / floor_best, module_median / floor_median
        share = ""
    print(f"{label:<34} {floor_best:>12,.3f} {floor_median:>10,.3f} {module_best:>12,.3f} {module_median:>10,.3f} "
          f"{ratios[0]:>10.2f}x {ratios[1]:>7.2f}x{share}   (load {os.getloadavg()[0]:.2f})")


def rss_mib():
    """The process's resident memory now, in MiB."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


class RssTrace:
    """Resident memory sampled along a long run: the figure after warming up, the last one and
    the highest."""

    def __init__(self):
        self.samples = []

    def sample(self):
        self.samples.append(rss_mib())

    def report(self, label, count):
        first, last, peak = self.samples[0], self.samples[-1], max(self.samples)
        print(f"{label:<34} {count:>10,}: RSS {first:8.1f} MiB after warm-up, {last:8.1f} MiB at the end "
              f"(peak {peak:.1f}, growth {last - first:+.1f} MiB)")
