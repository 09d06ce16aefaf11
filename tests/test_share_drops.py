"""Python lets go of its last handle on a stream while the stream's delivery thread needs the
interpreter lock for it. The stand-in's "callback.release_delay_ms" makes the delivery thread keep
its share of the stream for a while after each call of the callable, and then let go of it and
call the callable once more, without a stream: it needs the lock for a stream it no longer holds,
and the stream's destruction waits for it.

Whichever share goes last, the stream must not be destroyed by a thread that holds the lock: the
destruction would wait for the delivery thread, which waits for the lock. Each case runs in a
process of its own, which must end in time (a deadlock fails it)."""
import textwrap

import pytest

from child_process import run_script

TIMEOUT = 120  # seconds; each case takes about one when nothing is wrong

SCRIPT = """
import sys, threading, time
import ZelSimControl as sim
import ZelStreamsPyth as zel

# A thread keeps the lock from one statement to the next: it lets go of it only where the module
# or a wait does.
sys.setswitchinterval(100)
sim.set_value("frame.width", 8)
sim.set_value("frame.height", 4)
sim.set_value("stream.fps", 200)
sim.set_value("callback.release_delay_ms", 500)
HOLDER, WHEN, DROPPER = {holder!r}, {when!r}, {dropper!r}

def wait_for(event, what):
    if not event.wait(30):
        sys.exit("timed out waiting for " + what)

with_stream, without_stream, go = threading.Event(), threading.Event(), threading.Event()
calls = []
def callback(stream, frame, error):
    try:
        stream.State
    except RuntimeError:
        calls.append("without")
        without_stream.set()
        # Waits with the lock let go of, and needs it back to return.
        go.wait()
        return
    calls.append("with")
    with_stream.set()

sensor = zel.ZelSensor("")
stream = sensor.CreateDepthStream()
stream.Register(callback)
stream.Start()
# The last handle is the stream object, or the sensor object (which keeps the stream it made).
handles = [stream] if HOLDER == "stream" else [sensor]
del stream, sensor

def drop():
    # The delivery thread's call without the stream may go on now; it needs the lock for that.
    go.set()
    handles.clear()

if WHEN == "while-the-thread-holds-its-share":
    # The call has returned: the delivery thread keeps its share for a while yet. The calls
    # without the stream that follow return at once.
    go.set()
    wait_for(with_stream, "a call with the stream")
else:
    # The delivery thread holds no share now, and waits in its call.
    wait_for(without_stream, "a call without the stream")

others = 0
if DROPPER == "main":
    drop()
else:
    # Dropped on the delivery thread of a stream of another class, inside a call of its
    # callable: that thread holds the lock, and a share of its own stream.
    sim.clear_value("callback.release_delay_ms")
    asked, dropped = threading.Event(), threading.Event()
    def other_callback(stream, frame, error):
        if asked.is_set() and not dropped.is_set():
            drop()
            dropped.set()
    other = zel.ZelSensor("other").CreateImageStream()
    other.Register(other_callback)
    other.Start()
    others = 1
    asked.set()
    wait_for(dropped, "the drop in the other stream's callable")

deadline = time.monotonic() + 30
while sim.live("stream") != others:
    if time.monotonic() > deadline:
        sys.exit("timed out waiting for the stream's end")
    time.sleep(0.005)
assert "with" in calls, calls
print("ok")
"""


@pytest.mark.parametrize("holder", ["stream", "sensor"])
@pytest.mark.parametrize("when", ["while-the-thread-holds-its-share", "while-the-thread-needs-the-lock"])
@pytest.mark.parametrize("dropper", ["main", "other-streams-callable"])
def test_last_handle_dropped_while_the_delivery_thread_needs_the_lock_ends(holder, when, dropper):
    run_script(textwrap.dedent(SCRIPT.format(holder=holder, when=when, dropper=dropper)), TIMEOUT)
