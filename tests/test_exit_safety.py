"""Reliability of the callbacks from the SDK's threads: each case runs in a Python process of its
own, which must end by itself, in time, with exit code 0 (a deadlock, a crash or an exception that
reaches an SDK thread fails it)."""
import textwrap

import pytest

from child_process import run_script

TIMEOUT = 120  # seconds; each case takes about one when nothing is wrong

# The cases wait for what they check (wait_until), never for a fixed time. A call that must
# return "in time" has a limit only a deadlock reaches; such a case never pairs a flooding stream
# with a callable that keeps the interpreter lock: the delivery thread takes the lock back as
# soon as a call ends, and the main thread may wait for it for as many calls as it likes.

PRELUDE = """
import sys, threading, time
import ZelSimControl as sim
import ZelStreamsPyth as zel
from thread_states import counts

sim.set_value("frame.width", 8)
sim.set_value("frame.height", 4)
sim.set_value("stream.fps", 500)

def wait_until(condition, what, timeout=30):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            sys.exit("timed out waiting for " + what)
        time.sleep(0.005)

def timed(call, limit=10):
    start = time.monotonic()
    call()
    took = time.monotonic() - start
    assert took < limit, f"took {took:.1f} s"
"""

CASES = {
    # Every call raises: each exception is reported on stderr and the frames keep coming.
    "raising-callable": """
        calls = []
        def callback(stream, frame, error):
            calls.append(frame.FrameIndex)
            raise ValueError(f"callable failed {len(calls)}")
        stream = zel.ZelSensor("").CreateDepthStream()
        stream.Register(callback)
        stream.Start()
        wait_until(lambda: len(calls) >= 5, "five calls")
        timed(stream.Stop)
        print("ok")
    """,
    # The callable replaces itself and then unregisters, from inside its own call.
    "register-from-inside": """
        order = []
        def second(stream, frame, error):
            order.append("second")
            stream.Register(None)
        def first(stream, frame, error):
            order.append("first")
            stream.Register(second)
        stream = zel.ZelSensor("").CreateDepthStream()
        stream.Register(first)
        stream.Start()
        wait_until(lambda: "second" in order, "the second callable")
        # Frames the stream delivered after the second callable unregistered: none reaches a
        # callable.
        for _ in range(5):
            stream.GetFrame()
        timed(stream.Stop)
        assert order == ["first", "second"], order
        print("ok")
    """,
    # The callable stops its own stream, and registers on another stream of its class.
    "stop-from-inside": """
        own = zel.ZelSensor("").CreateDepthStream(7)
        other = zel.ZelSensor("").CreateDepthStream()
        done = threading.Event()
        def callback(stream, frame, error):
            if stream.ChannelID == "7" and not done.is_set():
                stream.Stop()
                other.Register(callback)
                done.set()
        other.Start()
        own.Register(callback)
        own.Start()
        wait_until(done.is_set, "the stop from inside")
        timed(other.Stop)
        assert own.State == zel.EStreamState.Initialized
        print("ok")
    """,
    # A flood of frames into a slow callable that lets go of the interpreter lock, and frames at
    # the frame rate into one busy with it, while the main thread unregisters, stops and restarts.
    "flood-stop-and-unregister": """
        calls = []
        def sleeping(stream, frame, error):
            calls.append(1)
            time.sleep(0.001)
        def busy(stream, frame, error):
            calls.append(1)
            end = time.perf_counter() + 0.001
            while time.perf_counter() < end:
                pass
        sensor = zel.ZelSensor("")
        depth, image = sensor.CreateDepthStream(), sensor.CreateImageStream()
        for round in range(10):
            depth.Register(sleeping)
            image.Register(busy)
            sim.set_value("stream.flood", 1)
            depth.Start()
            sim.set_value("stream.flood", 0)
            image.Start()
            wait_until(lambda: len(calls) >= 10 * (round + 1), "calls")
            timed(lambda: depth.Register(None))
            timed(image.Stop)
            timed(lambda: image.Register(None))
            timed(depth.Stop)
        print("ok")
    """,
    # The main thread polls one stream while another calls back.
    "poll-while-calling-back": """
        sensor = zel.ZelSensor("")
        depth, image = sensor.CreateDepthStream(), sensor.CreateImageStream()
        calls = []
        def callback(stream, frame, error):
            calls.append(frame.FrameIndex)
            time.sleep(0.0005)
        depth.Register(callback)
        depth.Start()
        image.Start()
        indices = [image.GetFrame().FrameIndex for _ in range(100)]
        assert indices == sorted(indices) and len(set(indices)) == 100, indices
        wait_until(lambda: len(calls) >= 20, "calls")
        timed(depth.Stop)
        timed(image.Stop)
        print("ok")
    """,
    # The interpreter exits with flooding and ordinary streams running, callables stored on
    # both stream classes and on the sensor, connection events still being raised, and one
    # callable in the middle of a slow call.
    "exit-with-streams-running": """
        sensor = zel.ZelSensor("")
        calls = []
        def slow(stream, frame, error):
            calls.append(1)
            time.sleep(0.05)
        sensor.Register(lambda s, state, error: calls.append(2))
        sim.set_value("stream.flood", 1)
        depth = sensor.CreateDepthStream()
        depth.Register(lambda stream, frame, error: calls.append(3))
        depth.Start()
        sim.set_value("stream.flood", 0)
        image = zel.ZelSensor("").CreateImageStream()
        image.Register(slow)
        image.Start()
        def events():
            while True:
                sim.raise_event("sensor.connection", ["1"])
        threading.Thread(target=events, daemon=True).start()
        wait_until(lambda: {1, 2, 3} <= set(calls), "every callable")
        print("ok")
    """,
    # Daemon threads are inside SDK calls, with the interpreter lock released, while the
    # interpreter exits: polling frames, registering, stopping and starting.
    "exit-with-daemon-threads-in-sdk-calls": """
        sensor = zel.ZelSensor("")
        polled, cycled = sensor.CreateDepthStream(), zel.ZelSensor("").CreateImageStream()
        polled.Start()
        progress = []
        def poll():
            while True:
                progress.append(polled.GetFrame().FrameIndex)
        def cycle():
            while True:
                cycled.Register(lambda stream, frame, error: progress.append(0))
                cycled.Start()
                time.sleep(0.002)
                cycled.Stop()
                cycled.Register(None)
        for work in (poll, poll, cycle):
            threading.Thread(target=work, daemon=True).start()
        wait_until(lambda: len(set(progress)) > 20, "the daemon threads' work")
        print("ok")
    """,
    # Connection events from the device's thread race registrations on the main thread.
    "connection-events-race-register": """
        sensor = zel.ZelSensor("")
        heard = []
        stop = threading.Event()
        def events():
            states = ["1", "5"]
            while not stop.is_set():
                sim.raise_event("sensor.connection", [states[len(heard) % 2]])
        raiser = threading.Thread(target=events)
        raiser.start()
        try:
            for round in range(300):
                sensor.Register(lambda s, state, error: heard.append(state))
                sensor.Register(None if round % 3 else lambda s, state, error: None)
            sensor.Register(lambda s, state, error: heard.append(state))
            wait_until(lambda: len(heard) >= 10, "connection calls")
        finally:
            stop.set()
            raiser.join(10)
        assert not raiser.is_alive()
        print("ok")
    """,
    # Every handle of a running stream is dropped while it floods its callable: the last one on
    # the main thread, or inside the callable on the device's thread.
    "last-share-dropped": """
        sim.set_value("stream.flood", 1)
        kept = []
        def keep(stream, frame, error):
            kept[:] = [stream]
        def drop(stream, frame, error):
            kept.clear()
        for where in ("main", "callback"):
            sensor = zel.ZelSensor("")
            stream = sensor.CreateDepthStream()
            stream.Register(keep)
            stream.Start()
            wait_until(lambda: kept, "a call")
            if where == "main":
                stream.Register(lambda *args: None)
                kept.clear()
            del stream, sensor
            if where == "callback":
                kept[0].Register(drop)
            wait_until(lambda: sim.live("stream") == 0, "the stream's end")
        print("ok")
    """,
    # A delivery thread ends while it keeps its Python thread state: its stream is stopped,
    # terminated, destroyed from Python, or destroyed on the thread itself when its callable
    # drops the last handle. The state goes with the thread, and the next stream's thread gets
    # a new one (its thread-local data starts empty) and calls with working objects.
    "delivery-thread-ends-with-kept-state": """
        sim.set_value("stream.flood", 1)
        local = threading.local()
        calls, kept = [], []
        def callback(stream, frame, error):
            local.count = getattr(local, "count", 0) + 1
            calls.append((local.count, stream.ChannelID, frame.FrameIndex, int(error.code)))
        def keep(stream, frame, error):
            callback(stream, frame, error)
            kept[:] = [stream]
        def drop(stream, frame, error):
            kept.clear()
        before = counts()
        for way in ("stop", "terminate", "destroy", "destroy-on-own-thread"):
            calls.clear()
            sensor = zel.ZelSensor("")
            stream = sensor.CreateDepthStream(3)
            stream.Register(keep if way == "destroy-on-own-thread" else callback)
            stream.Start()
            wait_until(lambda: len(calls) >= 20, "calls")
            first = calls[:20]
            assert [count for count, _, _, _ in first] == list(range(1, 21)), (way, first)
            assert {(channel, code) for _, channel, _, code in first} == {("3", 0)}, (way, first)
            indices = [index for _, _, index, _ in first]
            assert indices == sorted(indices), (way, indices)
            if way == "stop":
                stream.Stop()
            elif way == "terminate":
                stream.Terminate()
            elif way == "destroy-on-own-thread":
                kept[0].Register(drop)
            del stream, sensor
            wait_until(lambda: counts() == before, f"the delivery thread's end ({way})")
        assert sim.live("stream") == 0
        print("ok")
    """,
    # The interpreter exits while four delivery threads keep their thread states and flood their
    # callables, and a daemon thread keeps ending one of them and starting a new one.
    "exit-with-kept-thread-states": """
        sim.set_value("stream.flood", 1)
        local = threading.local()
        by_thread = {}
        def callback(stream, frame, error):
            local.count = getattr(local, "count", 0) + 1
            by_thread[threading.get_ident()] = local.count
        sensor = zel.ZelSensor("")
        streams = [sensor.CreateDepthStream(), sensor.CreateImageStream(), sensor.CreateImuStream(),
                   sensor.CreateHistogramStream(0)]
        for stream in streams:
            stream.Register(callback)
            stream.Start()
        wait_until(lambda: len(by_thread) >= 4 and min(by_thread.values()) >= 50, "calls on every thread")
        cycles = []
        def cycle():
            while True:
                streams[0].Stop()
                streams[0].Start()
                cycles.append(1)
        threading.Thread(target=cycle, daemon=True).start()
        wait_until(lambda: len(cycles) >= 3, "the stream cycling")
        print("ok")
    """,
}


@pytest.mark.parametrize("case", CASES)
def test_case_ends_cleanly(case):
    result = run_script(PRELUDE + textwrap.dedent(CASES[case]), TIMEOUT)
    if case == "raising-callable":
        assert "ValueError: callable failed 1" in result.stderr and "Traceback" in result.stderr
        assert "CDepthStreamPy::CallBack" in result.stderr
    else:
        assert "Traceback" not in result.stderr, result.stderr[-3000:]
