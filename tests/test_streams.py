"""The operations every stream class shares: lifecycle, recording, channel identifier, frame
time-out and frame polling, over the eleven stream classes."""
import threading
import time

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from child_process import run_script
from conftest import expect_error, expect_invalid_frame, expect_not_initialised, parse_error
from stream_kinds import (DELIVERING, FRAME_CLASSES, FRAME_CONTENT, KINDS, OWN_INIT_ONLY, create, factory_op,
                          poll_empty, sdk_class, sensor)

STREAM_TEXT = "Stream hasn't initilized"
WRONG_STATE = 0x050003E9
TIMED_OUT = 0x050003E8
WAIT = 30  # seconds; the longest wait for what a test waits for


def _template_operations(name):
    ops = [] if name in OWN_INIT_ONLY else [("Init", lambda s: s.Init())]
    ops += [
        ("Start", lambda s: s.Start()),
        ("Stop", lambda s: s.Stop()),
        ("Terminate", lambda s: s.Terminate()),
        ("State", lambda s: s.State),
        ("ChannelID", lambda s: s.ChannelID),
    ]
    if name in DELIVERING:
        ops += [
            ("SetFrameTimeout", lambda s: s.SetFrameTimeout(5)),
            ("Record", lambda s: s.Record("a", "b", 1)),
            ("Snapshot", lambda s: s.Snapshot("a", "b", 1)),
        ]
    if name in FRAME_CLASSES:
        ops.append(("GetFrame", lambda s: s.GetFrame()))
    return ops


EMPTY_CASES = [(name, op, call) for name in KINDS for op, call in _template_operations(name)]


@pytest.mark.parametrize("name, op, call", EMPTY_CASES, ids=[f"{n}.{o}" for n, o, _ in EMPTY_CASES])
def test_stream_without_sdk_stream_refuses_every_template_operation(name, op, call):
    expect_not_initialised(lambda: call(getattr(zel, name)()), STREAM_TEXT)
    # A factory that gets no stream from the SDK gives the same object.
    sim.empty(factory_op(name))
    empty = create(sensor(), name)
    expect_not_initialised(lambda: call(empty), STREAM_TEXT)
    assert not [entry for entry in sim.journal(sdk_class(name) + "::")]


@pytest.mark.parametrize("attribute", ["SetFrameTimeout", "Record", "Snapshot", "GetFrame"])
def test_injection_stream_has_no_polling(attribute):
    assert not hasattr(zel.InjectionS, attribute)
    assert hasattr(zel.DepthS, attribute)


@pytest.mark.parametrize("name", KINDS)
def test_no_python_value_makes_a_stream_from_an_sdk_handle(name):
    with pytest.raises(TypeError):
        getattr(zel, name)(create(sensor(), name))


@pytest.mark.parametrize("name", KINDS)
def test_lifecycle_reaches_the_sdk_stream_and_its_state(name):
    stream = create(sensor(), name)
    prefix = sdk_class(name) + "::"
    assert stream.State == zel.EStreamState.Uninitialized
    if name not in OWN_INIT_ONLY:
        stream.Init()
        assert stream.State == zel.EStreamState.Initialized
    stream.Start()
    assert stream.State == zel.EStreamState.Started
    stream.Stop()
    assert stream.State == zel.EStreamState.Initialized
    stream.Terminate()
    assert stream.State == zel.EStreamState.Uninitialized
    calls = [(op, args) for op, args in sim.journal(prefix) if not op.endswith("::State")]
    start_args = ["", ""] if name == "CnnAppS" else [""]
    expected = [] if name in OWN_INIT_ONLY else [(prefix + "Init", [])]
    expected += [(prefix + "Start", start_args), (prefix + "Stop", []), (prefix + "Terminate", [])]
    assert calls == expected


REFUSAL_CASES = [(name, op) for name in ("DepthS", "ImageS", "InjectionS", "CnnAppS")
                 for op in ("Init", "Start", "Stop", "Terminate") if not (op == "Init" and name in OWN_INIT_ONLY)]


@pytest.mark.parametrize("name, op", REFUSAL_CASES)
def test_sdk_refusal_is_raised_and_the_next_call_asks_again(name, op):
    stream = create(sensor(), name)
    full = f"{sdk_class(name)}::{op}"
    sim.fail(full, 0x05000196, "refused by the device")
    expect_error(lambda: getattr(stream, op)(), "err", 0x05000196, "refused by the device")
    getattr(stream, op)()
    assert [o for o, _ in sim.journal(full)] == [full, full]


def test_dropping_every_stream_object_neither_stops_nor_terminates():
    s = sensor()
    stream = s.CreateDepthStream()
    stream.Start()
    del stream
    assert not [op for op, _ in sim.journal("CDepthStream::") if op.endswith(("Stop", "Terminate"))]


# ChannelID: (text form: text it fills, failure) + (number form: number, failure) -> result.
CHANNEL_CASES = [
    ("text wins", "cam-7", None, 3, None, "cam-7"),
    ("number when no text", "", None, 7, None, "7"),
    ("number zero", "", None, 0, None, "0"),
    ("number all bits", "", None, -1, None, "4294967295"),
    ("text refused, number decides", "", 0x05000010, 9, None, "9"),
    ("text refused but filled", "left", 0x05000010, 9, 0x05000011, "left"),
    ("text kept as it is", "  Mixed Case ", None, 1, None, "  Mixed Case "),
    ("both refused", "", 0x05000010, 1, 0x05000011, (0x05000011, "number refused")),
]


@pytest.mark.parametrize("name", ["DepthS", "InjectionS"])
@pytest.mark.parametrize("text, text_fail, number, number_fail, expected",
                         [case[1:] for case in CHANNEL_CASES], ids=[case[0] for case in CHANNEL_CASES])
def test_channel_id(name, text, text_fail, number, number_fail, expected):
    stream = create(sensor(), name)
    op = sdk_class(name) + "::ChannelID"
    sim.set_value(op + "(text).id", text)
    sim.set_value(op + "(number).id", number)
    if text_fail:
        sim.fail(op + "(text)", text_fail, "text refused")
    if number_fail:
        sim.fail(op + "(number)", number_fail, "number refused")
    if isinstance(expected, tuple):
        expect_error(lambda: stream.ChannelID, "err", expected[0], expected[1])
        return
    assert stream.ChannelID == expected
    asked_number = [o for o, _ in sim.journal(op)] == [op + "(text)", op + "(number)"]
    assert asked_number == (text == "")


def test_channel_id_reports_the_channel_the_stream_was_made_for():
    assert sensor().CreateDepthStream(5).ChannelID == "5"


@pytest.mark.parametrize("op", ["Record", "Snapshot"])
@pytest.mark.parametrize("path, options, count", [("", "", 0), ("/tmp/rec", "opt=1", 2**64 - 1), ("ü", "x", 7)])
def test_record_and_snapshot_pass_their_arguments(op, path, options, count):
    stream = create(sensor(), "ImageS")
    getattr(stream, op)(path, options, count)
    assert sim.journal("CImageStream::" + op) == [("CImageStream::" + op, [path, options, str(count)])]
    sim.fail("CImageStream::" + op, 0x05000709, "already recording")
    expect_error(lambda: getattr(stream, op)(path, options, count), "err", 0x05000709, "already recording")


@pytest.mark.parametrize("args", [("a", "b", -1), ("a", "b", 2**64), (None, "b", 1), ("a", 5, 1), ("a", "b")])
def test_record_refuses_arguments_that_do_not_convert(args):
    with pytest.raises(TypeError):
        create(sensor(), "ImageS").Record(*args)
    assert sim.journal("CImageStream::Record") == []


@pytest.mark.parametrize("value", [0, 4294967295])
def test_frame_timeout_is_passed_unchanged(value):
    stream = create(sensor(), "DepthS")
    assert stream.SetFrameTimeout(value) is None
    assert sim.journal("CDepthStream::SetFrameTimeout") == [("CDepthStream::SetFrameTimeout", [str(value)])]


@pytest.mark.parametrize("value", [-1, 4294967296])
def test_frame_timeout_out_of_range_is_a_type_error(value):
    with pytest.raises(TypeError):
        create(sensor(), "DepthS").SetFrameTimeout(value)


@pytest.mark.parametrize("name", sorted(FRAME_CLASSES))
def test_get_frame_returns_a_new_frame_object_each_time(name):
    stream = create(sensor(), name)
    stream.Start()
    first, second = stream.GetFrame(), stream.GetFrame()
    stream.Stop()
    assert type(first).__name__ == FRAME_CLASSES[name]
    assert first is not second
    assert second.FrameIndex > first.FrameIndex >= 1
    check_content, _, _ = FRAME_CONTENT[FRAME_CLASSES[name]]
    check_content(first, 640, 480)
    check_content(second, 640, 480)
    assert sim.journal(sdk_class(name) + "::GetFrame") == [(sdk_class(name) + "::GetFrame", ["0"])] * 2


@pytest.mark.parametrize("name", sorted(FRAME_CLASSES))
def test_get_frame_refused_raises_and_asks_again(name):
    stream = create(sensor(), name)
    stream.Start()
    op = sdk_class(name) + "::GetFrame"
    sim.fail(op, 0x05000022, "no frame from service")
    expect_error(stream.GetFrame, "err", 0x05000022, "no frame from service")
    assert stream.GetFrame().FrameIndex >= 1
    assert len(sim.journal(op)) == 2


@pytest.mark.parametrize("name", sorted(FRAME_CLASSES))
def test_get_frame_succeeding_without_a_frame(name):
    frame = poll_empty(name)
    assert type(frame).__name__ == FRAME_CLASSES[name]
    expect_invalid_frame(lambda: frame.FrameIndex, "Frame hasn't initilized")
    _, read_content, text = FRAME_CONTENT[FRAME_CLASSES[name]]
    expect_invalid_frame(lambda: read_content(frame), text)


def test_get_frame_on_a_stream_not_started_reports_the_sdk_answer():
    parts = expect_error(create(sensor(), "DepthS").GetFrame, "err", WRONG_STATE)
    assert parts["log"]


def requested(name, times):
    """Waits until `times` frame requests of streams of this class have reached the device."""
    op = sdk_class(name) + "::GetFrame"
    deadline = time.monotonic() + WAIT
    while len(sim.journal(op)) < times:
        assert time.monotonic() < deadline, f"{len(sim.journal(op))} of {times} requests"
        time.sleep(0.001)


def test_waiting_for_a_frame_lets_other_python_threads_run():
    sim.set_value("stream.fps", 0.01)
    stream = create(sensor(), "DepthS")
    stream.SetFrameTimeout(int(WAIT * 1000))
    stream.Start()
    stream.GetFrame()  # the first frame comes at once; the next one only after 100 s
    ticks = []

    # Python work while the request below waits, then the stop that ends it: a request that
    # kept the interpreter lock would time out instead.
    def tick():
        requested("DepthS", 2)
        while len(ticks) < 10:
            ticks.append(1)
            time.sleep(0.005)
        stream.Stop()

    worker = threading.Thread(target=tick)
    worker.start()
    try:
        expect_error(stream.GetFrame, "err", WRONG_STATE)
    finally:
        worker.join()
    assert len(ticks) == 10


def test_stop_from_another_thread_ends_a_waiting_frame_request():
    # Unless the stop ends it, the request waits for the next frame, 100 s away, or for its
    # time-out, twice the wait for its end below.
    sim.set_value("stream.fps", 0.01)
    stream = create(sensor(), "ImageS")
    stream.SetFrameTimeout(int(2 * WAIT * 1000))
    stream.Start()
    stream.GetFrame()
    outcome = []

    def poll():
        try:
            stream.GetFrame()
        except RuntimeError as error:
            outcome.append(str(error))

    poller = threading.Thread(target=poll)
    poller.start()
    requested("ImageS", 2)
    stream.Stop()
    poller.join(WAIT)
    assert not poller.is_alive()
    assert outcome and "0x50003e9" in outcome[0]


def test_ctrl_c_during_a_frame_request_reaches_python():
    # The request waits in the SDK with the interpreter lock released, for a frame 100 s away or
    # its time-out; Ctrl-C meanwhile must reach Python as KeyboardInterrupt raised by the request
    # itself once it returns, so that an `except` around the request catches it. The request is
    # held before it looks for a frame until Ctrl-C has arrived: its time-out cannot end first.
    # Run apart: the signal goes to the whole process, which handles it as Python does by default
    # (a process started in the background ignores it).
    run_script("""
        import os, signal, threading, time
        import ZelSimControl as sim
        from stream_kinds import create, sensor
        signal.signal(signal.SIGINT, signal.default_int_handler)
        sim.set_journaling(True)
        sim.set_value("stream.fps", 0.01)
        stream = create(sensor(), "DepthS")
        stream.SetFrameTimeout(1000)
        stream.Start()
        stream.GetFrame()  # the first frame comes at once
        sim.set_value("CDepthStream::GetFrame.delay_ms", -1)

        def interrupt():  # Ctrl-C once the next request is in the SDK, then the request goes on
            while len(sim.journal("CDepthStream::GetFrame")) < 2:
                time.sleep(0.001)
            # Delivered before kill returns: a signal that a thread sends to its own process, and
            # does not block, reaches a thread before kill returns.
            os.kill(os.getpid(), signal.SIGINT)
            sim.set_value("CDepthStream::GetFrame.delay_ms", 0)

        threading.Thread(target=interrupt, daemon=True).start()
        try:
            try:
                stream.GetFrame()
                where = "nowhere: the request returned a frame"
            except KeyboardInterrupt:
                where = "the request"
            except RuntimeError as error:
                where = "nowhere: the request failed with " + str(error)
        except KeyboardInterrupt:
            where = "after the request"
        assert where == "the request", where
        stream.Stop()
        print("ok")
    """, timeout=120)


def test_a_restarted_stream_never_answers_a_frame_request_with_success_and_no_frame():
    # Each run leaves frames that nobody took; the first request of the next run waits for a
    # frame of that run.
    sim.set_value("stream.flood", 1)
    sim.set_value("frame.width", 16)
    sim.set_value("frame.height", 12)
    stream = create(sensor(), "DepthS")
    last = 0
    for cycle in range(1000):
        stream.Start()
        try:
            frame = stream.GetFrame()
        except RuntimeError as error:
            assert parse_error(str(error))["code"] == TIMED_OUT, str(error)
        else:
            index = frame.FrameIndex  # raises for a frame object without a frame
            assert index > last, f"cycle {cycle}: frame {index} after frame {last}"
            last = index
        time.sleep(0.0005)  # the device makes frames that nobody takes
        stream.Stop()
    assert last > 0
