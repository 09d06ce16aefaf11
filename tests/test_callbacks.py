"""Callables called from the SDK's threads: "Register" on the stream classes that deliver frames
to a callback, the static callbacks' lines on standard output, and the sensor's connection-state
callback."""
import sys
import threading
import time

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import NOT_INITIALISED, expect_error, expect_invalid_frame, expect_not_initialised
from stream_kinds import FRAME_CLASSES, FRAME_CONTENT, KINDS, create, sdk_class

WAIT = 10.0  # seconds; generous for the sanitizer run

# The kinds whose "Register" never raises: it returns its outcome as a "ZelError".
RETURNING_KINDS = {"CnnS"}
# The kinds whose factory takes a streamer name where the others take a channel; the stand-in
# reports that name as the stream's channel identifier.
NAMED_KINDS = {"FeaturesTrackingS", "CnnS"}
# The kinds with a callback whose "Register" these tests share: the stereo stream's, which also
# raises when unregistering is refused, has its own (test_stereo.py).
KIND_NAMES = [name for name, kind in KINDS.items() if kind.callback and name != "StereoS"]


class Calls:
    """A callable that records its arguments; tests wait on it."""

    def __init__(self, action=None):
        self.calls = []
        self.action = action
        self.cond = threading.Condition()

    def __call__(self, *args):
        with self.cond:
            self.calls.append(args)
            self.cond.notify_all()
        if self.action:
            return self.action(*args)
        return "ignored"

    def __len__(self):
        with self.cond:
            return len(self.calls)

    def wait(self, count=1):
        with self.cond:
            assert self.cond.wait_for(lambda: len(self.calls) >= count, WAIT), f"{len(self.calls)} of {count} calls"
            return list(self.calls)


def wait_for_output(capfd, line, seen=""):
    """Reads the captured standard output until `line` appears; returns everything read."""
    deadline = time.monotonic() + WAIT
    while line not in seen.splitlines():
        assert time.monotonic() < deadline, f"no line {line!r} in {seen[-300:]!r}"
        time.sleep(0.01)
        seen += capfd.readouterr().out
    return seen


_made = []


@pytest.fixture(autouse=True)
def fast_small_frames():
    sim.set_value("stream.fps", 400)
    sim.set_value("frame.width", 8)
    sim.set_value("frame.height", 4)
    yield
    # Streams end with their test, and the holders, which belong to the process, are left empty.
    sim.reset()
    for stream in _made:
        stream.Terminate()
    _made.clear()
    sensor = zel.ZelSensor("")
    for name in KIND_NAMES:
        create(sensor, name).Register(None)
    sensor.Register(None)


def make(name, *args, sensor=None):
    """A stream of the class from the sensor's factory, with `args` or else the factory's usual ones."""
    sensor = sensor or zel.ZelSensor("")
    kind = KINDS[name]
    if name in NAMED_KINDS:
        args = tuple(str(arg) for arg in args)
    stream = getattr(sensor, kind.factory)(*(args or kind.args))
    _made.append(stream)
    return stream


def expect_accepted(name, result):
    """What "Register" gives when the SDK accepts: nothing, or a successful "ZelError"."""
    if name in RETURNING_KINDS:
        assert (int(result.code), result.description) == (0, "Success")
    else:
        assert result is None


def expect_refused(name, call, error_name, code, text):
    """`call` ("Register") refused with this code and text: raised, or returned as a "ZelError"."""
    if name in RETURNING_KINDS:
        result = call()
        assert (int(result.code), result.description) == (code, text)
    else:
        parts = expect_error(call, error_name, code, text)
        assert parts["file"] == KINDS[name].source


# --- "Register" on stream classes -------------------------------------------------------------------

@pytest.mark.parametrize("name", KIND_NAMES)
def test_register_without_sdk_stream_raises_and_keeps_the_callable(name):
    stream, first, second = make(name), Calls(), Calls()
    stream.Register(first)
    expect_refused(name, lambda: getattr(zel, name)().Register(second), "eServiceNotInitaliazed", NOT_INITIALISED,
                   KINDS[name].text)
    assert sim.journal(sdk_class(name) + "::Register") == [(sdk_class(name) + "::Register", ["set", "0"])]
    stream.Start()
    first.wait(2)
    assert len(second) == 0


@pytest.mark.parametrize("name", KIND_NAMES)
def test_callable_receives_a_new_stream_object_the_frame_and_the_error(name):
    stream, calls = make(name, 3), Calls()
    expect_accepted(name, stream.Register(calls))
    stream.Start()
    received_stream, frame, error = calls.wait(2)[1]
    assert type(received_stream) is getattr(zel, name) and received_stream is not stream
    assert received_stream.ChannelID == "3"
    assert type(frame).__name__ == FRAME_CLASSES[name]
    check_content, _, _ = FRAME_CONTENT[FRAME_CLASSES[name]]
    check_content(frame, 8, 4)
    assert (int(error.code), error.description) == (0, "Success")
    # The object the callable got drives the same SDK stream.
    received_stream.Stop()
    assert stream.State == zel.EStreamState.Initialized


@pytest.mark.parametrize(
    "code, text, expected",
    [
        (0, "all well", "all well"),
        (NOT_INITIALISED, "", "Service should be initialized for requested operation"),
        (0x05000123, "device says no", "device says no"),
        # Bytes that are not UTF-8 read as Python's errors="backslashreplace" shows them.
        (0x05000123, b"caf\xe9 refus\xe9", "caf\\xe9 refus\\xe9"),
    ],
    ids=["success-with-text", "library-text", "own-code-and-text", "text-not-utf8"],
)
def test_callable_receives_the_sdk_error_exactly(code, text, expected):
    sim.fail("CDepthStream::Callback", code, text, count=-1)
    stream, calls = make("DepthS"), Calls()
    stream.Register(calls)
    stream.Start()
    _, frame, error = calls.wait(1)[0]
    assert (int(error.code), error.description) == (code, expected)
    assert frame.FrameIndex >= 1


@pytest.mark.parametrize("name", KIND_NAMES)
@pytest.mark.parametrize("code", [0, NOT_INITIALISED])
def test_empty_frame_writes_its_line_and_still_reaches_the_callable(name, code, capfd):
    sim.empty(sdk_class(name) + "::Callback", 1)
    if code:
        sim.fail(sdk_class(name) + "::Callback", code)
    stream, calls = make(name), Calls()
    stream.Register(calls)
    stream.Start()
    calls.wait(1)
    stream.Stop()
    out = capfd.readouterr().out
    assert out.splitlines().count(f"{KINDS[name].callback}empty frame. Error {code}") == 1
    _, frame, error = calls.calls[0]
    assert int(error.code) == code
    expect_invalid_frame(lambda: frame.FrameIndex, "Frame hasn't initilized")


@pytest.mark.parametrize("name", KIND_NAMES)
def test_the_holder_belongs_to_the_class(name, capfd):
    first_stream, second_stream = make(name, 1), make(name, 2)
    first, second = Calls(), Calls()
    first_stream.Register(first)
    second_stream.Register(second)
    first_stream.Start()
    second_stream.Start()
    # Both streams' frames reach the callable registered last.
    deadline = time.monotonic() + WAIT
    while {call[0].ChannelID for call in second.calls} != {"1", "2"}:
        assert time.monotonic() < deadline
        time.sleep(0.01)
    assert len(first) == 0
    # Unregistering one stream empties the holder: the other stream's callback finds nothing.
    first_stream.Register(None)
    wait_for_output(capfd, f"{KINDS[name].callback}empty callback")
    reached = len(second)
    wait_for_output(capfd, f"{KINDS[name].callback}empty callback")
    assert len(second) == reached
    second_stream.Stop()


@pytest.mark.parametrize("name", KIND_NAMES)
def test_refused_registration_raises_and_keeps_the_previous_callable(name):
    stream, first, second = make(name), Calls(), Calls()
    stream.Register(first)
    sim.fail(sdk_class(name) + "::Register", 0x05000123, "registration refused")
    expect_refused(name, lambda: stream.Register(second), "err", 0x05000123, "registration refused")
    stream.Start()
    first.wait(3)
    assert len(second) == 0


@pytest.mark.parametrize("name", KIND_NAMES)
def test_unregistering_clears_the_holder_whatever_the_sdk_answers(name, capfd):
    stream, calls = make(name), Calls()
    stream.Register(calls)
    sim.fail(sdk_class(name) + "::Register", 0x05000123, "cannot unregister")
    result = stream.Register(None)
    if name in RETURNING_KINDS:
        assert (int(result.code), result.description) == (0x05000123, "cannot unregister")
    else:
        assert result is None
    assert sim.journal(sdk_class(name) + "::Register")[-1] == (sdk_class(name) + "::Register", ["empty", "0"])
    # The SDK kept the static callback, which now finds no callable.
    stream.Start()
    wait_for_output(capfd, f"{KINDS[name].callback}empty callback")
    stream.Stop()
    assert len(calls) == 0


def test_unregistering_a_stream_that_never_registered_calls_the_sdk():
    make("DepthS").Register(None)
    assert sim.journal("CDepthStream::Register") == [("CDepthStream::Register", ["empty", "0"])]


@pytest.mark.parametrize("value", [5, "callable", object()])
def test_register_refuses_what_is_neither_callable_nor_none(value):
    with pytest.raises(TypeError):
        make("DepthS").Register(value)
    assert not sim.journal("CDepthStream::Register")


def test_raising_callable_is_reported_and_frames_keep_coming(monkeypatch):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", reported.append)

    def fail(*args):
        raise ValueError("callable failed")

    stream, calls = make("DepthS"), Calls(fail)
    stream.Register(calls)
    stream.Start()
    calls.wait(3)
    stream.Stop()
    assert reported and all(r.exc_type is ValueError for r in reported)
    assert reported[0].object == "CDepthStreamPy::CallBack"


# --- the sensor's connection-state callback ---------------------------------------------------------

def test_sensor_register_without_sdk_sensor_raises():
    expect_not_initialised(lambda: zel.ZelSensor("<empty>").Register(Calls()), "Sensor hasn't initilized")
    assert not sim.journal("CZelSensorExt::Register")


def test_connection_changes_of_every_sensor_reach_the_callable_registered_last():
    first_sensor, second_sensor = zel.ZelSensor("one"), zel.ZelSensor("two")
    first, second = Calls(), Calls()
    first_sensor.Register(first)
    second_sensor.Register(second)
    # The stand-in's Connect and Disconnect return once the callback has returned.
    first_sensor.Connect()
    second_sensor.Connect()
    first_sensor.Disconnect()
    assert len(first) == 0
    states = [call[1] for call in second.calls]
    S = zel.ZelSensor
    assert states == [S.EConnectionState.Connected, S.EConnectionState.Connected, S.EConnectionState.Disconnected]
    for received, _, error in second.calls:
        assert type(received) is zel.ZelSensor and received not in (first_sensor, second_sensor)
        assert (int(error.code), error.description) == (0, "Success")
    # The object the callable got drives the same SDK sensor.
    second.calls[1][0].Disconnect()
    assert second_sensor.ConnectionState == S.EConnectionState.Disconnected


def test_sensor_register_none_keeps_the_static_callback_and_silences_it(capfd):
    sensor, calls = zel.ZelSensor(""), Calls()
    sensor.Register(calls)
    sensor.Register(None)
    assert sim.journal("CZelSensorExt::Register") == [("CZelSensorExt::Register", ["set"])] * 2
    sensor.Connect()
    sensor.Disconnect()
    assert len(calls) == 0
    assert capfd.readouterr().out == ""


def test_refused_sensor_register_raises_and_keeps_the_previous_callable():
    sensor, first, second = zel.ZelSensor(""), Calls(), Calls()
    sensor.Register(first)
    sim.fail("CZelSensorExt::Register", 0x05000123, "no notifications")
    expect_error(lambda: sensor.Register(second), "err", 0x05000123, "no notifications")
    sensor.Connect()
    assert len(first) == 1 and len(second) == 0


@pytest.mark.parametrize(
    "event, code, text, usable",
    [
        (["1"], 0, "Success", True),
        (["5", str(0x05000123), "cable pulled"], 0x05000123, "cable pulled", True),
        (["4", str(NOT_INITIALISED)], NOT_INITIALISED, "Service should be initialized for requested operation", True),
        (["1", "0", "", "empty"], 0, "Success", False),
        (["1", "0", "", "base"], 0, "Success", False),
    ],
    ids=["connected", "own-text", "library-text", "empty-handle", "base-sensor"],
)
def test_connection_event_reaches_the_callable_exactly(event, code, text, usable):
    sensor, calls = zel.ZelSensor(""), Calls()
    sensor.Register(calls)
    assert sim.raise_event("sensor.connection", event) >= 1
    received, state, error = calls.wait(1)[0]
    assert int(state) == int(event[0])
    assert (int(error.code), error.description) == (code, text)
    if usable:
        # Every live sensor hears the event; each passes itself.
        assert int(received.ConnectionState) == int(event[0])
    else:
        expect_not_initialised(lambda: received.ConnectionState, "Sensor hasn't initilized")


def test_raising_connection_callable_is_reported(monkeypatch):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", reported.append)

    def fail(*args):
        raise KeyError("connection")

    sensor = zel.ZelSensor("")
    sensor.Register(fail)
    sensor.Connect()
    sensor.Disconnect()
    assert [r.exc_type for r in reported] == [KeyError, KeyError]
    assert reported[0].object == "CZelSensorPy::CallBack"
