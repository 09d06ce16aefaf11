"""Callbacks per second into a trivial Python callable, beside the callback floor.

The module's figure: depth streams of the simulated device flood small frames (delivered as fast
as the callable takes them) for a fixed time; the figure is the number of calls per second of
wall time, from one stream and from several at once. The floor's (bench/floor.cpp): as many C++
threads, each taking the interpreter lock with gil_scoped_acquire per call, copying the callable
out of a mutex-guarded holder and calling it with three new objects. Rounds alternate between the
two; best and median per figure, and their ratios, are printed.

Then the resident memory of the process along a long run of calls (a million by default) from one
stream, for the module and for the floor.

    .venv/bin/python bench/bench_callbacks.py [--seconds S] [--rounds R] [--streams 1 4] [--rss-count N]
"""
import argparse
import time

import ZelSimControl as sim
import ZelStreamsPyth as zel

from benchlib import RssTrace, floor_module, interleave, print_header, print_row

WARM_UP = 0.1  # seconds of calls before counting


class Counter:
    def __init__(self):
        self.calls = [0]
        calls = self.calls

        def on_call(stream, frame, error):
            calls[0] += 1

        self.callable = on_call

    def __int__(self):
        return self.calls[0]


class ModuleSource:
    """`count` flooding depth streams of the simulated device, one sensor each."""

    def __init__(self, count, counter):
        sim.reset()
        sim.set_value("stream.flood", 1)
        sim.set_value("frame.width", 4)
        sim.set_value("frame.height", 2)
        self.streams = [zel.ZelSensor(f"bench{i}").CreateDepthStream() for i in range(count)]
        for stream in self.streams:
            stream.Register(counter.callable)

    def start(self):
        for stream in self.streams:
            stream.Start()

    def stop(self):
        for stream in self.streams:
            stream.Stop()

    def close(self):
        self.stop()
        self.streams[0].Register(None)
        self.streams.clear()
        sim.reset()


class FloorSource:
    def __init__(self, floor, count, counter):
        self.callbacks, self.count = floor.Callbacks(), count
        self.callbacks.Register(counter.callable)

    def start(self):
        self.callbacks.Start(self.count)

    def stop(self):
        self.callbacks.Stop()

    def close(self):
        self.stop()
        self.callbacks.Register(None)


def rate(source, counter, seconds):
    def measure():
        source.start()
        try:
            time.sleep(WARM_UP)
            first, start = int(counter), time.perf_counter()
            time.sleep(seconds)
            last, elapsed = int(counter), time.perf_counter() - start
        finally:
            source.stop()
        return (last - first) / elapsed / 1000

    return measure


def rss_over(source, counter, count, trace):
    source.start()
    try:
        time.sleep(WARM_UP)
        trace.sample()
        end = int(counter) + count
        while int(counter) < end:
            time.sleep(0.1)
            trace.sample()
    finally:
        source.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=0.5, help="counted time per round")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--streams", type=int, nargs="+", default=[1, 4])
    parser.add_argument("--rss-count", type=int, default=1_000_000, help="calls in the memory run (0: none)")
    args = parser.parse_args()
    floor = floor_module()
    counter = Counter()

    print_header("thousand calls per second")
    for count in args.streams:
        module, floor_source = ModuleSource(count, counter), FloorSource(floor, count, counter)
        try:
            results = interleave(args.rounds, {
                "floor": rate(floor_source, counter, args.seconds),
                "module": rate(module, counter, args.seconds),
            })
        finally:
            module.close()
            floor_source.close()
        print_row(f"callbacks/s, {count} stream(s)", results["floor"], results["module"], True)

    if args.rss_count:
        for label, source in (("floor calls", FloorSource(floor, 1, counter)), ("module calls", ModuleSource(1, counter))):
            trace = RssTrace()
            try:
                rss_over(source, counter, args.rss_count, trace)
            finally:
                source.close()
            trace.report(f"{label}, 1 stream", args.rss_count)


if __name__ == "__main__":
    main()
