"""An operation that fills the caller's objects lets go of them before any signal handler runs, so
that a handler, and every thread it waits for, finds them free. The usual Ctrl-C handler stops a
stream, or unregisters its callable, and so waits for the call of the callable in flight: that
call may be filling the very object of the operation the signal interrupted. A handler may also
hand such a call to a worker thread and join it.

The scenarios use the sensor's inject operation, whose device call the test holds
("<op>.delay_ms" -1) until the signal has arrived. Once the device has answered, the frame object
holds the interrupted call's frame before the handler runs; the call the handler waits for then
fills the object after it (its frame is the one that stays), and the handler's exception comes
out of the interrupted call. Each scenario runs in a process of its own: an operation that kept
its object through the handlers would wait for ever."""
import textwrap

import pytest

from child_process import run_script

PRELUDE = """
import os, signal, threading, time
import numpy as np
import ZelSimControl as sim
import ZelStreamsPyth as zel
from stream_kinds import create, sensor

sim.set_journaling(True)
sim.set_value("frame.width", 8)
sim.set_value("frame.height", 4)
DEADLINE = 60
OP = "CZelSensorExt::InjectStereoImage2DepthStream"
target, frame = zel.ZelSensor("sim"), zel.ImageF()
interrupted = np.arange(12, dtype=np.uint8).reshape(3, 4)
later = interrupted[::-1].copy()
inject_later = lambda: target.InjectStereoImage2DepthStream(4, 3, 1, later, frame)


def wait_until(condition, what):
    deadline = time.monotonic() + DEADLINE
    while not condition():
        assert time.monotonic() < deadline, what
        time.sleep(0.001)


def journaled():
    return sum(1 for name, _ in sim.journal(OP) if name == OP)


# A stream whose callable injects into the frame object once `go` is set (`entered`: its call has
# begun that inject; `injected`: the inject has returned).
go, entered, injected = threading.Event(), threading.Event(), threading.Event()


def callable_injecting():
    go.set()
    wait_until(entered.is_set, "the callable never began its inject")


def on_frame(stream, depth, error):
    if not go.is_set() or entered.is_set():
        return
    entered.set()
    inject_later()
    injected.set()


# Ctrl-C: the handler given, then KeyboardInterrupt. The signal arrives (its C handler writes its
# number to the wakeup file descriptor) while the interrupted call waits in the device.
arrived, wakeup = os.pipe()
os.set_blocking(wakeup, False)
signal.set_wakeup_fd(wakeup)


def on_ctrl_c(handler):
    def handle(signum, stack):
        handler()
        raise KeyboardInterrupt
    signal.signal(signal.SIGINT, handle)


def interrupt_after(prepare):
    # Once the interrupted call is in the device: `prepare()`, Ctrl-C, then the device answers.
    def run():
        wait_until(lambda: journaled() >= 1, "the inject never reached the device")
        prepare()
        os.kill(os.getpid(), signal.SIGINT)
        while os.read(arrived, 1)[0] != signal.SIGINT:
            pass
        sim.set_value(OP + ".delay_ms", 0)
    helper = threading.Thread(target=run, daemon=True)
    helper.start()
    return helper


def interrupted_inject():
    # The inject of the main thread that the signal interrupts; what came out of it.
    sim.set_value(OP + ".delay_ms", -1)
    try:
        target.InjectStereoImage2DepthStream(4, 3, 1, interrupted, frame)
    except KeyboardInterrupt:
        return "KeyboardInterrupt"
    return "nothing"
"""

# What the handler does before it raises KeyboardInterrupt: (setup, the handler's body, what is
# done once the interrupted call is in the device, before the signal is sent, what holds once the
# interrupted call has raised).
SCENARIOS = {
    "stops the stream whose callable injects into the frame object": ("""
        stream = create(sensor(), "DepthS")
        stream.Register(on_frame)
        stream.Start()
        seen = []
        """, """
        stream.Stop()
        seen.append(injected.is_set())
        """, "callable_injecting", """
        # The callable's call had ended when Stop returned.
        assert seen == [True], seen
        stream.Register(None)
        """),
    "unregisters the callable that injects into the frame object": ("""
        stream = create(sensor(), "DepthS")
        stream.Register(on_frame)
        stream.Start()
        seen = []
        """, """
        stream.Register(None)
        seen.append(injected.is_set())
        """, "callable_injecting", """
        assert seen == [True], seen
        stream.Stop()
        """),
    "joins a worker that injects into the frame object": ("""
        """, """
        worker = threading.Thread(target=inject_later)
        worker.start()
        worker.join()
        """, "lambda: None", """
        """),
}


@pytest.mark.parametrize("case", SCENARIOS)
def test_a_ctrl_c_handler_that_waits_for_a_fill_of_the_interrupted_calls_object(case):
    setup, handler, prepare, holds = SCENARIOS[case]
    body = textwrap.dedent(setup) + textwrap.dedent("""
        def handler():
        {handler}
        on_ctrl_c(handler)
        helper = interrupt_after({prepare})
        came_out = interrupted_inject()
        helper.join(DEADLINE)
        assert not helper.is_alive()
        assert came_out == "KeyboardInterrupt", came_out
        # Both injects reached the device, the interrupted one first; the frame object holds the
        # later one's frame.
        assert journaled() == 2, sim.journal(OP)
        assert frame.FrameIndex == 2, frame.FrameIndex
        assert np.array_equal(np.asarray(frame), later)
        """).format(handler=textwrap.indent(textwrap.dedent(handler).strip(), "    "), prepare=prepare) + \
        textwrap.dedent(holds)
    run_script(PRELUDE + body + "\nprint('ok')\n", timeout=120)


def test_the_frame_object_holds_the_interrupted_calls_frame_when_the_handler_runs():
    # The handler reads the frame object: it holds the frame the device made for the call the
    # signal interrupted, and the handler's exception then comes out of that call.
    run_script(PRELUDE + textwrap.dedent("""
        read = []
        on_ctrl_c(lambda: read.append((frame.FrameIndex, np.asarray(frame).copy())))
        helper = interrupt_after(lambda: None)
        came_out = interrupted_inject()
        helper.join(DEADLINE)
        assert came_out == "KeyboardInterrupt", came_out
        assert len(read) == 1 and read[0][0] == 1 and np.array_equal(read[0][1], interrupted), read
        assert frame.FrameIndex == 1 and np.array_equal(np.asarray(frame), interrupted)
        print('ok')
    """), timeout=120)
