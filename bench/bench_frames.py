"""Cost of polling a frame and viewing its pixels as a NumPy array, beside the poll floor.

For a 640x480 and a 4000x3000 frame of 2 bytes per pixel, times one iteration of
`numpy.asarray(stream.GetFrame())` on the module (the simulated device in flood mode, so a frame
request returns the newest frame at once) and of the same on the poll floor (bench/floor.cpp: a
request that releases the interpreter lock and pops a share of a 16-bit image from a
mutex-guarded deque, returning an object whose buffer NumPy reads in place). Rounds alternate
between the two; best and median per figure, and their ratios, are printed. The simulated
device's journal stays off, as in any user's process: nothing is cleared between repeats.

Then the resident memory of the process along a long run of polls (a million by default), for
the module and for the floor.

    .venv/bin/python bench/bench_frames.py [--iterations N] [--rounds R] [--rss-count N]
"""
import argparse
import timeit

import numpy as np

import ZelSimControl as sim
import ZelStreamsPyth as zel

from benchlib import RssTrace, floor_module, interleave, print_header, print_row

SIZES = [(640, 480), (4000, 3000)]


def module_stream(width, height):
    sim.reset()
    sim.set_value("stream.flood", 1)
    sim.set_value("frame.width", width)
    sim.set_value("frame.height", height)
    sim.set_value("frame.format", 1)  # Depth: 2 bytes per pixel
    stream = zel.ZelSensor("").CreateDepthStream()
    stream.Start()
    assert np.asarray(stream.GetFrame()).shape == (height, width)
    return stream


def poll_and_view(source):
    asarray, get_frame = np.asarray, source.GetFrame

    def call():
        asarray(get_frame())

    return call


def time_per_call(call, iterations):
    return lambda: timeit.timeit(call, number=iterations) / iterations * 1e6


def rss_over(call, count, trace, step=50_000):
    for _ in range(10_000):  # warm-up: the allocator settles on frames of this size
        call()
    trace.sample()
    for _ in range(count // step):
        for _ in range(step):
            call()
        trace.sample()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iterations", type=int, default=20_000)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--rss-count", type=int, default=1_000_000, help="polls in the memory run (0: none)")
    args = parser.parse_args()
    floor = floor_module()

    print_header("microseconds per GetFrame + numpy.asarray")
    for width, height in SIZES:
        stream = module_stream(width, height)
        try:
            source = floor.Source(width, height, 2)
            assert np.asarray(source.GetFrame()).shape == (height, width)
            module_call, floor_call = poll_and_view(stream), poll_and_view(source)
            for call in (module_call, floor_call):  # warm-up
                time_per_call(call, args.iterations)()
            results = interleave(args.rounds, {
                "floor": time_per_call(floor_call, args.iterations),
                "module": time_per_call(module_call, args.iterations),
            })
            print_row(f"GetFrame+asarray {width}x{height}", results["floor"], results["module"], False)
        finally:
            stream.Stop()
            del stream
            sim.reset()

    if args.rss_count:
        width, height = SIZES[0]
        stream = module_stream(width, height)
        try:
            for label, source in (("floor polls", floor.Source(width, height, 2)), ("module polls", stream)):
                trace = RssTrace()
                rss_over(poll_and_view(source), args.rss_count, trace)
                trace.report(f"{label} {width}x{height}", args.rss_count)
        finally:
            stream.Stop()
            sim.reset()


if __name__ == "__main__":
    main()
