"""The SDK's delivery threads in Python: each keeps one Python thread state from one call of its
callable to the next, and gives it back when it ends, however its stream ends."""
import gc
import threading

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from child_process import run_script
from thread_states import counts, settle, thread_states

WAIT = 10.0  # seconds; generous for the sanitizer run


@pytest.fixture(autouse=True)
def frequent_frames():
    # Streams that earlier tests left in reference cycles (still delivering, with their threads'
    # states) go now, not while a test counts the thread states.
    gc.collect()
    sim.set_value("stream.fps", 500)
    yield
    # The holders belong to the process: they are left empty.
    sensor = zel.ZelSensor("")
    for stream in (sensor.CreateDepthStream(), sensor.CreateImageStream(), sensor.CreateImuStream()):
        stream.Register(None)


def test_a_delivery_thread_keeps_its_thread_state_from_call_to_call():
    before = counts()
    local = threading.local()
    calls = []
    enough = threading.Event()

    def callback(stream, frame, error):
        local.count = getattr(local, "count", 0) + 1
        calls.append((threading.get_ident(), local.count, thread_states()))
        if len(calls) == 30:
            enough.set()

    stream = zel.ZelSensor("").CreateDepthStream()
    stream.Register(callback)
    stream.Start()
    try:
        assert enough.wait(WAIT), f"{len(calls)} calls"
    finally:
        stream.Stop()
    first = calls[:30]
    assert len({ident for ident, _, _ in first}) == 1
    # Data kept in the thread's state (a threading.local) lasts from one call to the next.
    assert [count for _, count, _ in first] == list(range(1, 31))
    # One state for the thread, however many calls it made.
    assert {states for _, _, states in first} == {before[0] + 1}
    assert settle(before) == before


def end_by_stop(stream):
    stream.Stop()


def end_by_terminate(stream):
    stream.Terminate()


def end_by_destruction(stream):
    pass  # the caller drops every handle


@pytest.mark.parametrize("end", [end_by_stop, end_by_terminate, end_by_destruction])
def test_streams_started_and_ended_in_turn_leave_no_thread_state_or_thread(end):
    before, live = counts(), sim.live("stream")
    heard = threading.Semaphore(0)

    def callback(stream, frame, error):
        heard.release()

    for cycle in range(25):
        sensor = zel.ZelSensor("")
        streams = [sensor.CreateDepthStream(), zel.ZelSensor("").CreateImageStream(), sensor.CreateImuStream()]
        for stream in streams:
            stream.Register(callback)
            stream.Start()
        for _ in range(2 * len(streams)):
            assert heard.acquire(timeout=WAIT), f"cycle {cycle}: no call"
        for stream in streams:
            end(stream)
        del stream, streams, sensor
        assert settle(before) == before, f"cycle {cycle}"
        while heard.acquire(blocking=False):
            pass
    assert sim.live("stream") == live


# What the callable does once its stream has restarted from inside it: unregisters, or unregisters
# and registers another callable.
RESTART_THEN = {
    "unregister": "",
    "unregister-and-register-another": "s.Register(later)",
}


@pytest.mark.parametrize("then", RESTART_THEN)
def test_unregistering_from_a_callback_after_restarting_its_stream_returns(then):
    # The restart moves delivery to a new thread while the call goes on on the old one; an
    # unregistering that took the old thread for another would wait for its own call. The new run
    # goes on, and its frames reach the callable registered afterwards.
    run_script(f"""
        import threading
        import ZelSimControl as sim
        import ZelStreamsPyth as zel

        sim.set_value("stream.fps", 500)
        stream = zel.ZelSensor("").CreateDepthStream()
        restarted = []
        returned = threading.Event()
        later_frames = []
        got_later = threading.Event()

        def later(s, frame, error):
            later_frames.append(frame.FrameIndex)
            got_later.set()

        def first(s, frame, error):
            if restarted:
                return
            restarted.append(frame.FrameIndex)
            s.Stop()
            s.Start()
            s.GetFrame()  # the new run delivers by now
            s.Register(None)
            {RESTART_THEN[then]}
            returned.set()

        stream.Register(first)
        stream.Start()
        assert returned.wait({WAIT}), "the unregistering inside the callable did not return"
        # Frames of the new run go on: wait for some beyond those around the restart.
        seen = stream.GetFrame().FrameIndex
        while stream.GetFrame().FrameIndex < seen + 5:
            pass
        if {bool(RESTART_THEN[then])}:
            assert got_later.wait({WAIT}), "the callable registered afterwards got no frame"
            assert min(later_frames) > restarted[0]
        stream.Stop()
        stream.Register(None)
        print("ok")
    """, timeout=60)
