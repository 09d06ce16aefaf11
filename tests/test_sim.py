"""The simulated device's own scripting, journal and counters, as the other tests rely on them."""
import gc
import time

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_error, parse_error
from stream_kinds import KINDS, create, poll_stream, sensor


def two_streams():
    sensor = zel.ZelSensor("")
    return sensor.CreateDepthStream(), sensor.CreateImageStream()


def test_journal_records_in_order_and_filters_by_prefix():
    depth, image = two_streams()
    sim.clear_journal()
    assert sim.journal() == []
    depth.SetFrameTimeout(5)
    image.SetFrameTimeout(7)
    depth.Start()
    image.Start()
    depth.Stop()
    image.Stop()
    streams = ("CDepthStream::", "CImageStream::")
    assert [entry for entry in sim.journal() if entry[0].startswith(streams)] == [
        ("CDepthStream::SetFrameTimeout", ["5"]),
        ("CImageStream::SetFrameTimeout", ["7"]),
        ("CDepthStream::Start", [""]),
        ("CImageStream::Start", [""]),
        ("CDepthStream::Stop", []),
        ("CImageStream::Stop", []),
    ]
    # A prefix keeps the operations whose names start with it, in the order they came.
    assert sim.journal("CImageStream::") == [
        ("CImageStream::SetFrameTimeout", ["7"]), ("CImageStream::Start", [""]), ("CImageStream::Stop", [])]
    assert sim.journal("CDepthStream::St") == [("CDepthStream::Start", [""]), ("CDepthStream::Stop", [])]
    assert sim.journal("CDepthStream::Stop") == [("CDepthStream::Stop", [])]
    assert sim.journal("Stream::Start") == []
    assert sim.journal("Nothing::") == []
    sim.clear_journal()
    assert sim.journal() == []


def test_journal_records_only_while_turned_on_and_scripting_works_either_way():
    assert sim.journaling()
    sim.set_value("stream.flood", 1)
    depth, _ = two_streams()
    sim.set_journaling(False)
    try:
        assert not sim.journaling()
        sim.clear_journal()
        depth.SetFrameTimeout(3000)
        depth.Start()
        depth.GetFrame()
        sim.fail("CDepthStream::GetFrame", 0x05000777, "scripted")
        expect_error(depth.GetFrame, "err", 0x05000777, "scripted")
        assert depth.GetFrame().FrameIndex >= 1  # the failure was scripted once
        sim.empty("CDepthStream::GetFrame")
        with pytest.raises(RuntimeError):
            depth.GetFrame().FrameIndex  # a frame object without a frame
        depth.Stop()
        assert sim.journal() == []
        sim.reset()
        assert not sim.journaling()  # reset keeps the setting
    finally:
        sim.set_journaling(True)
    depth.SetFrameTimeout(9)
    assert sim.journal("CDepthStream::") == [("CDepthStream::SetFrameTimeout", ["9"])]


@pytest.mark.parametrize("count", [1, 3])
def test_failure_scripted_for_some_calls_then_success(count):
    depth, _ = two_streams()
    depth.Start()
    sim.fail("CDepthStream::GetFrame", 0x05000777, "scripted", count)
    for _ in range(count):
        expect_error(depth.GetFrame, "err", 0x05000777, "scripted")
    assert depth.GetFrame().FrameIndex >= 1
    depth.Stop()


def test_values_are_read_by_the_device_until_cleared():
    sim.set_value("frame.width", 8)
    sim.set_value("frame.height", 4)
    sim.set_value("frame.Timestamp", 77)
    depth, _ = two_streams()
    frame = poll_stream(depth)
    assert (frame.Width, frame.Height, frame.Timestamp) == (8, 4, 77)
    sim.clear_value("frame.width")
    sim.clear_value("frame.Timestamp")
    frame = poll_stream(depth)
    assert (frame.Width, frame.Height, frame.Timestamp) == (640, 4, frame.FrameIndex * 1000)


def test_live_counters_follow_the_sdk_objects():
    gc.collect()
    streams, frames = sim.live("stream"), sim.live("frame")
    depth, image = two_streams()
    assert sim.live("stream") == streams + 2
    frame = poll_stream(depth)
    assert sim.live("frame") == frames + 1
    del frame
    gc.collect()
    assert sim.live("frame") == frames
    del depth, image
    gc.collect()
    assert sim.live("stream") == streams
    assert sim.live("nothing-of-this-kind") == 0


def test_events_without_listeners_reach_nobody():
    assert sim.raise_event("no-such-event", ["1"]) == 0


def test_log_file_is_real(tmp_path):
    path = tmp_path / "other.log"
    sim.set_log_path(str(path))
    try:
        sim.raise_exception(5, "err", "tab\there\nnewline")
    except RuntimeError as error:
        text = str(error)
    assert path.exists()
    assert sim.log_records() == [(4, "ZelDev-Streams", text)]


# The operations of a stream whose answer takes "<S>::<operation>.delay_ms", as called: a kind's
# shared "Init"(), or its own form where it has no shared one (SLAM's form with its record too).
def init(stream):
    if isinstance(stream, zel.DepthS):
        return stream.Init(zel.DepthS.Depth, zel.DepthS.DefaultPP, 0)
    if isinstance(stream, zel.PointCloudS):
        return stream.Init(zel.PointCloudS.EPointCloudRegistation.NoneRegistation, 0)
    return stream.Init()


TIMED = {
    "Init": (init, []),
    "Start": (lambda stream: stream.Start(), []),
    "Stop": (lambda stream: stream.Stop(), ["Start"]),
    "Terminate": (lambda stream: stream.Terminate(), ["Start"]),
}
# The kinds' own forms of those operations, which take their operation's delay too: (kind, form) ->
# (call, the operation whose delay it takes, the form's name in the journal and the scripting).
OWN_FORMS = {
    ("SlamS", "Init with its record"): (lambda stream: stream.Init(zel.SlamTransformationsParams()), "Init", "Init"),
    ("ImageS", "Start with its flag"): (lambda stream: stream.Start(True), "Start", "Start(flag)"),
    ("StereoS", "Start with its flag"): (lambda stream: stream.Start(False), "Start", "Start(flag)"),
    ("PointCloudS", "Init with its voxel filter"): (lambda stream: stream.Init(zel.VoxelFilterParams()), "Init",
                                                    "Init(voxel)"),
}
TIMED_CASES = [(name, op) for name in KINDS for op in TIMED] + list(OWN_FORMS)


@pytest.mark.parametrize("name, op", TIMED_CASES, ids=[f"{name}-{op}" for name, op in TIMED_CASES])
def test_a_streams_delay_holds_its_refusal_too(name, op):
    """A scripted failure of a stream's lifecycle step answers only after the step's delay, as the
    sensor's do, so that a refusal and what happens while the device works can meet in a test."""
    stream = create(sensor(), name)
    if (name, op) in OWN_FORMS:
        call, op, form = OWN_FORMS[name, op]
        before = []
    else:
        (call, before), form = TIMED[op], op
    for step in before:
        getattr(stream, step)()
    sdk = KINDS[name].sdk
    sim.set_value(f"{sdk}::{op}.delay_ms", 150)
    sim.fail(f"{sdk}::{form}", 0x05000190, "the device said no")
    started = time.monotonic()
    with pytest.raises(RuntimeError) as refusal:
        call(stream)
    # The delay is the least the device takes, however the machine is loaded.
    assert time.monotonic() - started >= 0.15
    parts = parse_error(str(refusal.value))
    assert (parts["code"], parts["log"]) == (0x05000190, "the device said no"), str(refusal.value)
