"""A Python signal handler that raises while an operation waits for the device (with the
interpreter lock released): its exception comes out of that operation once the device returns, as
it does out of Python's own waits; what the device did stands, and the object stays usable. The
handlers run once the operation's objects show what the device did (a handler reads the records
filled, and its own Register on the same holder is not undone), with the operation's failure as the
exception being handled: the interpreter chains what they raise as in an `except` clause.

Each scenario runs in a process of its own (signals, and a wait that might never end), with a
handler that raises an exception class of its own (SIGALRM) or with SIGINT sent by another process
to Python's default handler (KeyboardInterrupt), or, in the tests of that order, with a handler
of the test's own on either signal. tests/pending_signal.py makes the order certain:
the signal arrives while the call waits in the SDK, and the wait ends only after that."""
import textwrap

import pytest

from child_process import run_script
from stream_kinds import KINDS

SIGNALS = ["alarm", "sigint"]

PRELUDE = """
import gc, os, threading, time, weakref
import numpy as np
import ZelSimControl as sim
import ZelStreamsPyth as zel
from pending_signal import PendingSignal, journaled
from stream_kinds import create, sensor
signals = PendingSignal({kind!r})


def wait_until_gone(*kinds):
    # The device's delivery thread lets go of its share of a stream just after the call of the
    # callable returns, which may be after the Register that waited for that call has returned.
    deadline = time.monotonic() + 60
    while gc.collect() is not None and any(sim.live(kind) for kind in kinds):
        assert time.monotonic() < deadline, [(kind, sim.live(kind)) for kind in kinds]
        time.sleep(0.001)
"""


def run(kind, body, **values):
    """Runs `body` (with `values` filled in) after the prelude, in a process of its own; returns the
    finished process."""
    script = PRELUDE.format(kind=kind) + textwrap.dedent(body).format(**values) + "\nprint('ok')\n"
    return run_script(script, timeout=180)


# How the frame request's wait ends once the signal has arrived: (frame time-out, what holds the
# request, what ends its wait, what the stream needs before it gives frames again, the code of the
# refusal that the handler's exception carries as its context: none when a frame came). The stream
# makes no frame until the test lifts the pause ("stream.paused"); for the time-out, the request
# waits before it looks for a frame until the test lets it ("<S>::GetFrame.delay_ms" -1).
DELAY = "'CDepthStream::GetFrame.delay_ms'"
ENDINGS = {
    "time-out": (1, f"sim.set_value({DELAY}, -1)", f"sim.set_value({DELAY}, 0)", "sim.clear_value('stream.paused')",
                 0x50003E8),
    "stop": (600000, "", "stream.Stop()", "sim.clear_value('stream.paused'); stream.Start()", 0x50003E9),
    "frame": (600000, "", "sim.clear_value('stream.paused')", "", None),
}


@pytest.mark.parametrize("ending", ENDINGS)
@pytest.mark.parametrize("kind", SIGNALS)
def test_the_handlers_exception_comes_out_of_the_frame_request(kind, ending):
    timeout, hold, end, restart, refusal = ENDINGS[ending]
    run(kind, """
        sim.set_value("frame.width", 8)
        sim.set_value("frame.height", 4)
        sim.set_value("stream.paused", 1)
        stream = create(sensor(), "DepthS")
        stream.SetFrameTimeout({timeout})
        stream.Start()
        {hold}
        where = signals.during("CDepthStream::GetFrame", lambda: {end}, zel.DepthS.GetFrame, stream)
        assert where == ("the call", 1), where
        context = signals.caught.__context__
        if {refusal} is None:
            assert context is None, repr(context)
        else:
            assert isinstance(context, RuntimeError) and "(err - " + hex({refusal}) + ")" in str(context), repr(context)
        {restart}
        stream.SetFrameTimeout(60000)
        assert stream.GetFrame().FrameIndex >= 1
        stream.Stop()
        del stream
        gc.collect()
        # No frame or stream is left over (a frame the interrupted request obtained included).
        assert (sim.live("frame"), sim.live("stream")) == (0, 0), (sim.live("frame"), sim.live("stream"))
    """, timeout=timeout, hold=hold, end=end, restart=restart, refusal=refusal)


# Lifecycle operations that the device answers only when the test lets it ("<op>.delay_ms" -1):
# (setup of `target`, SDK operation, the operation as called, its further arguments, what the
# device did, which must stand, and a use of the object afterwards).
LIFECYCLE = {
    "stream Init": ("target = create(sensor(), 'ImageS')", "CImageStream::Init", "zel.ImageS.Init", "",
                    "target.State == zel.EStreamState.Initialized",
                    "target.Start(); assert target.GetFrame().FrameIndex >= 1; target.Stop()"),
    "stream Start": ("target = create(sensor(), 'DepthS')", "CDepthStream::Start", "zel.DepthS.Start", "",
                     "target.State == zel.EStreamState.Started",
                     "assert target.GetFrame().FrameIndex >= 1; target.Stop()"),
    "stream Stop": ("target = create(sensor(), 'DepthS'); target.Start()", "CDepthStream::Stop", "zel.DepthS.Stop",
                    "", "target.State == zel.EStreamState.Initialized",
                    "target.Start(); assert target.GetFrame().FrameIndex >= 1; target.Stop()"),
    "depth stream Init with its format": (
        "target = create(sensor(), 'DepthS')", "CDepthStream::Init", "zel.DepthS.Init",
        ", zel.DepthS.Depth, zel.DepthS.DefaultPP, 0", "target.State == zel.EStreamState.Initialized",
        "target.Start(); assert target.GetFrame().FrameIndex >= 1; target.Stop()"),
    # The coordinate system the device wrote is in the caller's record before the exception.
    "SLAM stream Init with its record": (
        "target = create(sensor(), 'SlamS'); record = zel.SlamTransformationsParams(); "
        "sim.set_value('CSlamStream::Init.camera_system', 3)",
        "CSlamStream::Init", "zel.SlamS.Init", ", record",
        "target.State == zel.EStreamState.Initialized and "
        "record.CameraSystem == zel.SlamS.ECoordinateSystem.VirtualCameraBaselineCenter",
        "target.Start(); assert target.GetFrame().FrameIndex >= 1; target.Stop()"),
    "stream Terminate": ("target = create(sensor(), 'ImageS'); target.Init()", "CImageStream::Terminate",
                         "zel.ImageS.Terminate", "", "target.State == zel.EStreamState.Uninitialized",
                         "target.Init(); target.Start(); assert target.GetFrame().FrameIndex >= 1; target.Stop()"),
    "sensor Connect": ("target = zel.ZelSensor('sim')", "CZelSensorExt::Connect", "zel.ZelSensor.Connect", "",
                       "target.ConnectionState == zel.ZelSensor.EConnectionState.Connected",
                       "target.Init(); assert target.State == zel.ZelSensor.Initialized"),
    "sensor Init": ("target = zel.ZelSensor('sim'); target.Connect()", "CZelSensorExt::Init",
                    "zel.ZelSensor.Init", "", "target.State == zel.ZelSensor.Initialized",
                    "target.Start(); assert target.State == zel.ZelSensor.Started"),
    # The description the device gave is written into the caller's records before the exception.
    "sensor Init with records": (
        "target = zel.ZelSensor('sim'); target.Connect(); hw = zel.HwInformation(); device = zel.DeviceParamsExt()",
        "CZelSensorExt::Init", "zel.ZelSensor.Init", ", hw, device",
        "target.State == zel.ZelSensor.Initialized and len(hw.Channels) > 0 and device.FPS == 30",
        "target.Start(); assert target.State == zel.ZelSensor.Started"),
    "sensor Start": ("target = zel.ZelSensor('sim'); target.Connect(); target.Init()", "CZelSensorExt::Start",
                     "zel.ZelSensor.Start", "", "target.State == zel.ZelSensor.Started",
                     "target.Terminate(); assert target.State == zel.ZelSensor.Uninitialized"),
    # The sizes the device reported are written into the caller's map before the exception.
    "sensor Start with channel sizes": (
        "target = zel.ZelSensor('sim'); target.Connect(); target.Init(); sizes = zel.MapUintPoint()",
        "CZelSensorExt::Start", "zel.ZelSensor.Start", ", sizes, zel.HwInformation()",
        "target.State == zel.ZelSensor.Started and "
        "{k: (sizes[k].x, sizes[k].y) for k in sizes} == {1: (1280, 800), 3: (640, 480)}",
        "target.Terminate(); assert target.State == zel.ZelSensor.Uninitialized"),
    "sensor Disconnect": ("target = zel.ZelSensor('sim'); target.Connect()", "CZelSensorExt::Disconnect",
                          "zel.ZelSensor.Disconnect", "",
                          "target.ConnectionState == zel.ZelSensor.EConnectionState.Disconnected",
                          "target.Connect(); assert target.ConnectionState == zel.ZelSensor.EConnectionState.Connected"),
    "sensor Reset": ("target = zel.ZelSensor('sim'); target.Init()", "CZelSensorExt::Reset", "zel.ZelSensor.Reset",
                     "", "target.State == zel.ZelSensor.Uninitialized",
                     "target.Init(); assert target.State == zel.ZelSensor.Initialized"),
    "sensor Terminate": ("target = zel.ZelSensor('sim'); target.Connect(); target.Init(); target.Start()",
                         "CZelSensorExt::Terminate", "zel.ZelSensor.Terminate", "",
                         "target.State == zel.ZelSensor.Uninitialized",
                         "target.Init(); assert target.State == zel.ZelSensor.Initialized"),
}


@pytest.mark.parametrize("case", LIFECYCLE)
@pytest.mark.parametrize("kind", SIGNALS)
def test_the_handlers_exception_comes_out_of_a_lifecycle_step_which_stands(kind, case):
    setup, op, method, arguments, done, use = LIFECYCLE[case]
    run(kind, """
        sim.set_value("frame.width", 8)
        sim.set_value("frame.height", 4)
        {setup}
        sim.set_value("{op}.delay_ms", -1)
        where = signals.during("{op}", lambda: sim.set_value("{op}.delay_ms", 0), {method}, target{arguments})
        assert where == ("the call", 1), where
        assert {done}
        {use}
        del target
        gc.collect()
        assert (sim.live("frame"), sim.live("stream"), sim.live("sensor")) == (0, 0, 0)
    """, setup=setup, op=op, method=method, arguments=arguments, done=done, use=use)


# "Register" while the callable it replaces is running (it blocks until the test releases it):
# the device waits for that call, and the handler's exception comes out once the holder mirrors
# what the device did. (setup of `target` and the running call, SDK operation, the operation as
# called, the new callable, what shows that the new one (if any) is called afterwards.)
STREAM_IN_FLIGHT = """
target = create(sensor(), "{kind}")
target.Register(receiver)
target.Start()
"""
SENSOR_IN_FLIGHT = """
target = zel.ZelSensor("sim")
target.Register(receiver)
change = threading.Thread(target=sim.raise_event, args=("sensor.connection", ["5"]))
change.start()
"""
REGISTER = {
    "stream Register(None)": (STREAM_IN_FLIGHT.format(kind="DepthS"), "CDepthStream::Register",
                              "zel.DepthS.Register", "None",
                              "target.SetFrameTimeout(60000); assert target.GetFrame().FrameIndex >= 1"),
    "stream Register(another)": (STREAM_IN_FLIGHT.format(kind="DepthS"), "CDepthStream::Register",
                                 "zel.DepthS.Register", "lambda stream, frame, error: heard.set()",
                                 "assert heard.wait(60)"),
    # Its refusals come back as a value instead.
    "CNN stream Register(None)": (STREAM_IN_FLIGHT.format(kind="CnnS"), "CCnnStream::Register",
                                  "zel.CnnS.Register", "None",
                                  "target.SetFrameTimeout(60000); assert target.GetFrame().Valid"),
    "sensor Register(None)": (SENSOR_IN_FLIGHT, "CZelSensorExt::Register", "zel.ZelSensor.Register", "None",
                              "change.join(); target.Register(lambda s, state, e: heard.set()); "
                              "sim.raise_event('sensor.connection', ['1']); assert heard.is_set()"),
}

# What the callable replaced runs as Python code when it is released: nothing, its object's
# __del__, or a weakref.finalize callback. A handler that ran inside such code would have its
# exception reported as unraisable ("Exception ignored in ...") and lost.
FINALIZERS = {
    "none": "",
    "__del__": "Receiver.__del__ = lambda self: finalized.append('__del__')",
    "weakref.finalize": "weakref.finalize(owner, lambda: finalized.append('finalize'))",
}


@pytest.mark.parametrize("finalizer", FINALIZERS)
@pytest.mark.parametrize("case", REGISTER)
@pytest.mark.parametrize("kind", SIGNALS)
def test_the_handlers_exception_comes_out_of_register_once_the_holder_mirrors_the_device(kind, case, finalizer):
    setup, op, method, callable_, afterwards = REGISTER[case]
    result = run(kind, """
        sim.set_value("frame.width", 8)
        sim.set_value("frame.height", 4)
        inside, release, heard = threading.Event(), threading.Event(), threading.Event()
        finalized = []

        class Receiver:
            def on_call(self, *arguments):
                inside.set()
                release.wait()

        owner = Receiver()
        {finalizer}
        # A bound method, as callers pass them: the holder keeps its object alive.
        receiver = owner.on_call
        replaced = weakref.ref(owner)
        {setup}
        del receiver, owner
        assert inside.wait(60)
        where = signals.during("{op}", release.set, {method}, target, {callable_})
        assert where == ("the call", 1), where
        # The holder let go of the callable replaced, as the device did, and its finalizer ran. A
        # delivery that began before the holder took the new callable may still be running the
        # old one (on the device's thread), and lets go of it when its call returns.
        deadline = time.monotonic() + 60
        while gc.collect() is not None and replaced() is not None:
            assert time.monotonic() < deadline, "the callable replaced is still alive"
            time.sleep(0.001)
        assert finalized == ([] if {no_finalizer} else [finalized[0]]), finalized
        {afterwards}
        {method}(target, None)
        del target
        wait_until_gone("stream", "sensor")
    """, setup=setup.strip(), op=op, method=method, callable_=callable_, afterwards=afterwards,
                 finalizer=FINALIZERS[finalizer], no_finalizer=finalizer == "none")
    assert "Exception ignored" not in result.stderr, result.stderr


# A refusal of the device that meets a handler's exception: the device refuses the call (or Init's
# write-back is refused) while the signal arrives. The handler's exception comes out, with the
# error the call would have raised as its __context__; what the device did (or did not) stands.
# (setup of `target`, SDK operation, whether the device is scripted to refuse it, the operation as
# called, its further arguments, the context's type and a text it holds, what stands.)
CODE, TEXT = 0x05000190, "the device said no"
REFUSED = ("RuntimeError", f"(err - {CODE:#x}) was thrown in file: ")
REFUSALS = {
    "stream Stop": ("target = create(sensor(), 'DepthS'); target.Start()", "CDepthStream::Stop", True,
                    "zel.DepthS.Stop", "", REFUSED,
                    "target.State == zel.EStreamState.Started and target.GetFrame().FrameIndex >= 1"),
    "stream Register": (
        "target = create(sensor(), 'DepthS'); target.Register(lambda stream, frame, error: heard.set()); "
        "target.Start()",
        "CDepthStream::Register", True, "zel.DepthS.Register", ", lambda stream, frame, error: None", REFUSED,
        "heard.clear() is None and heard.wait(60)"),
    "SLAM stream Init with its record": (
        "target = create(sensor(), 'SlamS'); record = zel.SlamTransformationsParams(); "
        "sim.set_value('CSlamStream::Init.camera_system', 3)",
        "CSlamStream::Init", True, "zel.SlamS.Init", ", record", REFUSED,
        "target.State == zel.EStreamState.Uninitialized and "
        "record.CameraSystem == zel.SlamS.ECoordinateSystem.VirtualCameraBaselineCenter"),
    "sensor Start": ("target = zel.ZelSensor('sim'); target.Connect(); target.Init()", "CZelSensorExt::Start", True,
                     "zel.ZelSensor.Start", "", REFUSED, "target.State == zel.ZelSensor.Initialized"),
    "sensor Start with channel sizes": (
        "target = zel.ZelSensor('sim'); target.Connect(); target.Init(); sizes = zel.MapUintPoint()",
        "CZelSensorExt::Start", True, "zel.ZelSensor.Start", ", sizes, zel.HwInformation()", REFUSED,
        "target.State == zel.ZelSensor.Initialized and len(sizes) == 0"),
    # The device initialises, but its description lacks the entry a view points into.
    "sensor Init's write-back": (
        "target = zel.ZelSensor('sim'); hw = zel.HwInformation(); hw.Channels[7] = zel.HwChannel(); "
        "held = hw.Channels[7]",
        "CZelSensorExt::Init", False, "zel.ZelSensor.Init", ", hw",
        ("BufferError", "The SDK's Init succeeded (0x0: "),
        "target.State == zel.ZelSensor.Initialized and list(hw.Channels.keys()) == [7]"),
}


@pytest.mark.parametrize("case", REFUSALS)
@pytest.mark.parametrize("kind", SIGNALS)
def test_a_refusal_that_meets_the_handlers_exception_is_its_context(kind, case):
    setup, op, refused, method, arguments, (context, text), stands = REFUSALS[case]
    run(kind, """
        sim.set_value("frame.width", 8)
        sim.set_value("frame.height", 4)
        heard = threading.Event()
        {setup}
        if {refused}:
            sim.fail("{op}", {code}, {text!r})
        sim.set_value("{op}.delay_ms", -1)
        where = signals.during("{op}", lambda: sim.set_value("{op}.delay_ms", 0), {method}, target{arguments})
        assert where == ("the call", 1), where
        refusal = signals.caught.__context__
        assert type(refusal).__name__ == {context!r}, repr(refusal)
        assert {expected!r} in str(refusal), str(refusal)
        assert {refused} is False or {message!r} in str(refusal), str(refusal)
        assert {stands}
    """, setup=setup, op=op, refused=refused, code=CODE, text=TEXT, method=method, arguments=arguments,
        context=context, expected=text, message=TEXT, stands=stands)


# Inject operations that the device answers only when the test lets it. The sensor's inject
# operations write the frame the device made into the caller's frame object before the handlers
# run: it holds that frame also when a handler's exception comes out. The injection stream's
# InjectFrame releases the frame it made for the call, and everything else the call obtained.
@pytest.mark.parametrize("kind", SIGNALS)
def test_the_handlers_exception_comes_out_of_a_sensor_injection_and_the_frame_object_holds_its_frame(kind):
    run(kind, """
        op = "CZelSensorExt::InjectStereoImage2DepthStream"
        target = zel.ZelSensor("sim")
        pixels = np.arange(12, dtype=np.uint8).reshape(3, 4)
        frame = zel.ImageF()
        frames = sim.live("frame")
        sim.set_value(op + ".delay_ms", -1)
        where = signals.during(op, lambda: sim.set_value(op + ".delay_ms", 0),
                               zel.ZelSensor.InjectStereoImage2DepthStream, target, 4, 3, 1, pixels, frame)
        assert where == ("the call", 1), where
        assert (frame.FrameIndex, frame.Width, frame.Height) == (1, 4, 3)
        assert np.array_equal(np.asarray(frame), pixels)
        assert sim.live("frame") == frames + 1
        target.InjectStereoImage2DepthStream(4, 3, 1, pixels[::-1].copy(), frame)
        assert frame.FrameIndex == 2 and np.array_equal(np.asarray(frame), pixels[::-1])
        # The frame the interrupted call gave is released once replaced.
        assert sim.live("frame") == frames + 1
    """)


@pytest.mark.parametrize("kind", SIGNALS)
def test_the_handlers_exception_comes_out_of_a_stream_injection_and_what_it_obtained_is_released(kind, tmp_path):
    run(kind, """
        sim.set_value("frame.width", 4)
        sim.set_value("frame.height", 3)
        depth = create(sensor(), "DepthS")
        depth.Start()
        depth.GetFrame().Save({path!r})
        depth.Stop()
        del depth
        gc.collect()
        op = "CInjectionStream::InjectFrame"
        target = create(sensor(), "InjectionS")
        before = (sim.live("frame"), sim.tiff_buffers())
        sim.set_value(op + ".delay_ms", -1)
        where = signals.during(op, lambda: sim.set_value(op + ".delay_ms", 0), zel.InjectionS.InjectFrame,
                               target, {path!r}, 0)
        assert where == ("the call", 1), where
        # The frame the stream made for the call and the file's pixels are released.
        assert (sim.live("frame"), sim.tiff_buffers()) == before
        target.InjectFrame({path!r}, 0)
        assert journaled(op) == 2
    """, path=str(tmp_path / "in.tif"))


# The order once the device has answered: the operation first makes its objects show what the
# device did (the holder takes the callable, the records are written back) and works out its own
# failure; then the pending handlers run, with that failure as the exception being handled; only
# then does it let go of what it replaced. The tests below give the signal a handler of their own
# (PendingSignal.handle_with) that acts on what the operation has just done, and raises.

# Makes the deliveries of a holder countable: each call of a receiver's callable appends its name
# to `calls`, and `wait_for_calls(n)` waits until there are n.
RECEIVERS = """
calls = []

class Receiver:
    def __init__(self, name):
        self.name = name

    def on_call(self, *arguments):
        calls.append(self.name)

def wait_for_calls(count):
    deadline = time.monotonic() + 60
    while len(calls) < count:
        assert time.monotonic() < deadline, ("too few calls", calls)
        time.sleep(0.001)
"""

# A stream that makes no frame until the test lifts the pause, whose Register the device answers
# only when the test lets it.
STREAM_HELD = """
sim.set_value("stream.paused", 1)
target = create(sensor(), "{kind}")
target.Start()
sim.set_value("{sdk}::Register.delay_ms", -1)
"""
# The sensor's Register waits for the connection-state call in flight: `holding` runs on the
# device's thread until the test releases it.
SENSOR_HELD = """
inside, release = threading.Event(), threading.Event()

def holding(sensor, state, error):
    if not inside.is_set():
        inside.set()
        release.wait()

target = zel.ZelSensor("sim")
target.Register(holding)
change = threading.Thread(target=sim.raise_event, args=("sensor.connection", ["5"]))
change.start()
assert inside.wait(60)
"""
# The holders, each with the program's Register held in the SDK while the signal arrives: (setup
# of `target`, SDK operation, the operation as called, what ends the SDK's wait, what makes the
# device deliver afterwards, the class of the stream whose static callback reports an empty
# holder on standard output: none for the sensor, which writes nothing).
HOLDERS = {
    "depth stream": (STREAM_HELD.format(kind="DepthS", sdk="CDepthStream"), "CDepthStream::Register",
                     "zel.DepthS.Register", "lambda: sim.set_value('CDepthStream::Register.delay_ms', 0)",
                     "sim.clear_value('stream.paused')", "DepthS"),
    # Its Register returns its refusals as a value instead.
    "CNN stream": (STREAM_HELD.format(kind="CnnS", sdk="CCnnStream"), "CCnnStream::Register", "zel.CnnS.Register",
                   "lambda: sim.set_value('CCnnStream::Register.delay_ms', 0)", "sim.clear_value('stream.paused')",
                   "CnnS"),
    # The deliveries are made one by one, each returning once the callable has been called.
    "sensor": (SENSOR_HELD, "CZelSensorExt::Register", "zel.ZelSensor.Register", "release.set",
               "change.join(); [sim.raise_event('sensor.connection', ['1']) for _ in range(3)]", None),
}
# Whether the program's Register and then the handler's pass a callable (each its own receiver)
# or None.
ORDERS = {
    "None, then the handler's callable": (False, True),
    "a callable, then the handler's other one": (True, True),
    "a callable, then the handler's None": (True, False),
}


@pytest.mark.parametrize("order", ORDERS)
@pytest.mark.parametrize("holder", HOLDERS)
@pytest.mark.parametrize("kind", SIGNALS)
def test_a_handlers_own_register_on_the_holder_outlasts_the_register_it_interrupted(kind, holder, order):
    setup, op, method, end, deliver, stream_class = HOLDERS[holder]
    program_registers, handler_registers = ORDERS[order]
    result = run(kind, """
        sim.set_value("frame.width", 8)
        sim.set_value("frame.height", 4)
        {receivers}
        program, handlers = Receiver("program"), Receiver("handler")
        released = weakref.ref(program)
        programs_callable = program.on_call if {program_registers} else None
        handlers_callable = handlers.on_call if {handler_registers} else None
        del program

        def handler(signum, frame):
            {method}(target, handlers_callable)
            raise signals.expected()

        signals.handle_with(handler)
        {setup}
        where = signals.during("{op}", {end}, {method}, target, programs_callable)
        # The handler's exception came out of the program's call; the handler's Register reached
        # the device after the program's.
        assert where == ("the call", 2), where
        del programs_callable
        {deliver}
        if {handler_registers}:
            # Every delivery goes to the handler's callable.
            wait_for_calls(3)
            assert all(name == "handler" for name in list(calls)), calls
        else:
            assert calls == [], calls
        # The holder let go of the program's callable: nothing calls it any more.
        deadline = time.monotonic() + 60
        while gc.collect() is not None and released() is not None:
            assert time.monotonic() < deadline, "the holder still holds the program's callable"
            time.sleep(0.001)
        {method}(target, None)
        del target
        wait_until_gone("stream", "sensor")
    """, receivers=RECEIVERS.strip(), setup=setup.strip(), op=op, method=method, end=end, deliver=deliver,
                 program_registers=program_registers, handler_registers=handler_registers)
    if stream_class is not None:
        # The holder was never empty while the device delivered to the static callback.
        empty = KINDS[stream_class].callback + "empty callback"
        assert empty not in result.stdout, result.stdout[-3000:]


# Operations that fill the caller's records (their setups in LIFECYCLE): what a handler reads
# there, and what the device wrote.
FILLED = {
    "SLAM stream Init with its record": ("record.CameraSystem",
                                         "zel.SlamS.ECoordinateSystem.VirtualCameraBaselineCenter"),
    "sensor Init with records": ("(len(hw.Channels) > 0, device.FPS)", "(True, 30)"),
    "sensor Start with channel sizes": ("{k: (sizes[k].x, sizes[k].y) for k in sizes}",
                                        "{1: (1280, 800), 3: (640, 480)}"),
}


@pytest.mark.parametrize("case", FILLED)
@pytest.mark.parametrize("kind", SIGNALS)
def test_a_handler_reads_in_the_records_what_the_device_wrote(kind, case):
    setup, op, method, arguments, _, _ = LIFECYCLE[case]
    filled, expected = FILLED[case]
    run(kind, """
        {setup}
        seen = []

        def handler(signum, frame):
            seen.append({filled})
            raise signals.expected()

        signals.handle_with(handler)
        sim.set_value("{op}.delay_ms", -1)
        where = signals.during("{op}", lambda: sim.set_value("{op}.delay_ms", 0), {method}, target{arguments})
        assert where == ("the call", 1), where
        assert seen == [{expected}], seen
    """, setup=setup, op=op, method=method, arguments=arguments, filled=filled, expected=expected)


# The device refuses a Stop while the signal arrives; the handler raises in its own way, and the
# chain of __context__ from the exception that comes out is the one the interpreter makes for an
# exception raised while the refusal is handled: (the handler and its setup, the program's code
# around its call `call()`, the chain expected: for each link its type's name, None for the
# handler's exception, and the texts it holds).
CODE2, TEXT2 = 0x05000191, "the device said no again"
CHAINS = {
    "the handler raises while it handles an error of its own": ("""
def handler(signum, frame):
    try:
        1 / 0
    except ZeroDivisionError:
        raise signals.expected()

signals.handle_with(handler)
""", "where = call()", [(None, []), ("ZeroDivisionError", []), ("RuntimeError", [REFUSED[1], TEXT])]),
    "the handler raises while it handles a refusal of its own call": (f"""
def handler(signum, frame):
    sim.fail("CDepthStream::Start", {CODE2}, {TEXT2!r})
    try:
        target.Start()
    except RuntimeError:
        raise signals.expected()

signals.handle_with(handler)
""", "where = call()", [(None, []), ("RuntimeError", [f"(err - {CODE2:#x}) was thrown in file: ", TEXT2]),
                       ("RuntimeError", [REFUSED[1], TEXT])]),
    # The program calls while it handles STOP, which the handler raises again: the refusal, made
    # while STOP was handled, no longer leads back to it.
    "the handler raises again the exception the program handles": ("""
class Stop(Exception):
    pass

STOP = Stop()

def handler(signum, frame):
    raise STOP

signals.handle_with(handler, raises=Stop)
""", """
try:
    raise STOP
except Stop:
    where = call()
""", [("Stop", []), ("RuntimeError", [REFUSED[1], TEXT])]),
}


@pytest.mark.parametrize("case", CHAINS)
@pytest.mark.parametrize("kind", SIGNALS)
def test_the_chain_of_a_handlers_exception_over_a_refusal_is_the_interpreters(kind, case):
    handler, program, chain = CHAINS[case]
    run(kind, """
        sim.set_value("frame.width", 8)
        sim.set_value("frame.height", 4)
        target = create(sensor(), "DepthS")
        target.Start()
        {handler}
        sim.fail("CDepthStream::Stop", {code}, {text!r})
        sim.set_value("CDepthStream::Stop.delay_ms", -1)

        def call():
            return signals.during("CDepthStream::Stop", lambda: sim.set_value("CDepthStream::Stop.delay_ms", 0),
                                  zel.DepthS.Stop, target)
        {program}
        assert where == ("the call", 1), where
        links, error = [], signals.caught
        while error is not None and all(error is not link for link in links):
            links.append(error)
            error = error.__context__
        assert error is None, ("the chain is a circle", links)
        expected = [(name or signals.expected.__name__, texts) for name, texts in {chain!r}]
        assert [type(link).__name__ for link in links] == [name for name, _ in expected], links
        for link, (_, texts) in zip(links, expected):
            assert all(text in str(link) for text in texts), (texts, str(link))
        # The refused Stop is not taken for a stop.
        assert target.State == zel.EStreamState.Started
    """, handler=handler.strip(), program=program.strip(), chain=chain, code=CODE, text=TEXT)


# The CNN stream's Register returns the device's refusal as a value; a handler's exception comes
# out in its place, and the holder shows what the device did: the callable it had before when the
# device refused, the new one when it accepted. (whether the device refuses, who gets the frames)
CNN_REGISTER = {"refused": (True, "before"), "accepted": (False, "new")}


@pytest.mark.parametrize("case", CNN_REGISTER)
@pytest.mark.parametrize("kind", SIGNALS)
def test_the_handlers_exception_comes_out_of_the_cnn_streams_register_whose_holder_shows_the_device(kind, case):
    refused, receiver = CNN_REGISTER[case]
    run(kind, """
        sim.set_value("frame.width", 8)
        sim.set_value("frame.height", 4)
        {receivers}
        before, new = Receiver("before"), Receiver("new")
        sim.set_value("stream.paused", 1)
        target = create(sensor(), "CnnS")
        target.Register(before.on_call)
        target.Start()
        if {refused}:
            sim.fail("CCnnStream::Register", {code}, {text!r})
        sim.set_value("CCnnStream::Register.delay_ms", -1)
        where = signals.during("CCnnStream::Register", lambda: sim.set_value("CCnnStream::Register.delay_ms", 0),
                               zel.CnnS.Register, target, new.on_call)
        assert where == ("the call", 1), where
        sim.clear_value("stream.paused")
        wait_for_calls(3)
        assert all(name == {receiver!r} for name in list(calls)), calls
        target.Register(None)
    """, receivers=RECEIVERS.strip(), refused=refused, code=CODE, text=TEXT, receiver=receiver)
