"""Cost of polling a frame and viewing its pixels as a NumPy array, against a trivial bound call.

Prints, for a 640x480 and a 4000x3000 frame of 2 bytes per pixel, the time per iteration of
`frame = stream.GetFrame(); numpy.asarray(frame)` and of a bare read of `frame.Width` (a bound
getter that only tests the frame handle and loads one number), and their ratios. The simulated
device runs in flood mode, so a frame request never waits for the frame period: it returns the
newest frame at once. No pixel is copied on the module's side, so both sizes should cost the same.
The simulated device's journal stays off, as in any user's process: nothing is cleared between
repeats.

    .venv/bin/python bench/bench_frames.py [--iterations N] [--repeats R]
"""
import argparse
import timeit

import numpy as np

import ZelSimControl as sim
import ZelStreamsPyth as zel

SIZES = [(640, 480), (4000, 3000)]


def measure(width, height, iterations, repeats):
    sim.reset()
    sim.set_value("stream.flood", 1)
    sim.set_value("frame.width", width)
    sim.set_value("frame.height", height)
    sim.set_value("frame.format", 1)  # Depth: 2 bytes per pixel
    sensor = zel.ZelSensor("")
    stream = sensor.CreateDepthStream()
    stream.Start()
    try:
        frame = stream.GetFrame()
        assert np.asarray(frame).shape == (height, width)
        asarray = np.asarray

        def poll_and_view():
            asarray(stream.GetFrame())

        def bare_call():
            frame.Width

        def best(call):
            times = []
            for _ in range(repeats):
                times.append(timeit.timeit(call, number=iterations) / iterations)
            return min(times)

        best(poll_and_view)  # warm up: the allocator settles on frames of this size
        return best(poll_and_view), best(bare_call)
    finally:
        stream.Stop()
        sim.reset()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iterations", type=int, default=20000)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()

    results = {}
    print(f"{'frame':>12} {'GetFrame+asarray':>18} {'bare call':>11} {'ratio':>7}")
    for width, height in SIZES:
        poll, bare = measure(width, height, args.iterations, args.repeats)
        results[(width, height)] = poll
        print(f"{width:>5}x{height:<6} {poll * 1e6:>15.2f} us {bare * 1e6:>8.3f} us {poll / bare:>7.2f}")
    small, large = (results[size] for size in SIZES)
    print(f"4000x3000 / 640x480: {large / small:.2f}")


if __name__ == "__main__":
    main()
