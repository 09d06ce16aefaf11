"""Callbacks per second from the simulated device's streams into a trivial Python callable.

Each stream floods (delivers frames as fast as its callback takes them) small depth frames for a
fixed time; the figure is the number of calls the callable received per second of wall time,
from one stream and from several at once.

    python bench/bench_callbacks.py [--seconds 2] [--streams 1 4]
"""
import argparse
import time

import ZelSimControl as sim
import ZelStreamsPyth as zel


def measure(stream_count, seconds):
    sim.reset()
    sim.set_value("stream.flood", 1)
    sim.set_value("frame.width", 4)
    sim.set_value("frame.height", 2)
    sensors = [zel.ZelSensor(f"bench{i}") for i in range(stream_count)]
    streams = [sensor.CreateDepthStream() for sensor in sensors]
    calls = [0]

    def on_frame(stream, frame, error):
        calls[0] += 1

    streams[0].Register(on_frame)
    for stream in streams[1:]:
        stream.Register(on_frame)
    for stream in streams:
        stream.Start()
    time.sleep(0.2)  # warm-up
    first, start = calls[0], time.perf_counter()
    time.sleep(seconds)
    last, elapsed = calls[0], time.perf_counter() - start
    for stream in streams:
        stream.Stop()
    streams[0].Register(None)
    return (last - first) / elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=2.0)
    parser.add_argument("--streams", type=int, nargs="+", default=[1, 4])
    args = parser.parse_args()
    for count in args.streams:
        rate = measure(count, args.seconds)
        print(f"{count} stream(s): {rate:,.0f} callbacks/s")


if __name__ == "__main__":
    main()
